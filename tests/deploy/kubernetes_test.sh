#!/usr/bin/env bash
# Checks contrib/kubernetes without a cluster: every object against its kind's schema and
# TypeScript type, from the npm packages that carry the Kubernetes API's definitions (fetched
# into a scratch folder, at fixed versions), and the selectors and probe against the pods
# (kubernetes_check.cjs).
#
#   tests/deploy/kubernetes_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-kubernetes.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The Kubernetes 1.30 API, as the schemas and the types describe it.
npm install --prefix "$scratch" --no-audit --no-fund --no-save --loglevel=error \
  kubernetes-models@4.5.1 kubernetes-types@1.30.0 yaml@2.9.1 typescript@5.9.3 > /dev/null
cp "$here/kubernetes_check.cjs" "$scratch/"
node "$scratch/kubernetes_check.cjs" "$repo/contrib/kubernetes" "$scratch/manifests.ts"
"$scratch/node_modules/.bin/tsc" --noEmit --strict --module commonjs --moduleResolution node \
  "$scratch/manifests.ts"
echo "the manifests type-check as their kinds, no field unknown"
