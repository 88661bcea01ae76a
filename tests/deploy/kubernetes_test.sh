#!/usr/bin/env bash
# Checks contrib/kubernetes without a cluster: every object against its kind's schema and
# TypeScript type, from the npm packages that carry the Kubernetes API's definitions (fetched
# into a scratch folder at the versions the lock file fixes, dependencies and all), and the
# selectors and probe against the pods (kubernetes/check.cjs).
#
#   tests/deploy/kubernetes_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-kubernetes.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The Kubernetes 1.30 API, as the schemas and the types describe it.
cp "$here/kubernetes/package.json" "$here/kubernetes/package-lock.json" "$here/kubernetes/check.cjs" \
  "$scratch/"
(cd "$scratch" && npm ci --no-audit --no-fund --loglevel=error > /dev/null)
node "$scratch/check.cjs" "$repo/contrib/kubernetes" "$scratch/manifests.ts"
"$scratch/node_modules/.bin/tsc" --noEmit --strict --module commonjs --moduleResolution node \
  "$scratch/manifests.ts"
echo "the manifests type-check as their kinds, no field unknown"
