// Checks the manifests in contrib/kubernetes against the Kubernetes API's own schemas and
// types, with no cluster: each object validates against its kind's JSON schema
// (kubernetes-models), and a TypeScript file that declares each as its kind's type
// (kubernetes-types) is written for tsc, which refuses unknown fields. Then what the API
// accepts but would not work: selectors that miss the pods, a probe on another port or path.
//
//   node check.cjs MANIFEST_DIR TS_FILE
const fs = require("fs");
const path = require("path");
const YAML = require("yaml");

const kinds = {
  "apps/v1 Deployment": ["apps/v1/Deployment", "Deployment", "kubernetes-types/apps/v1"],
  "v1 Service": ["v1/Service", "Service", "kubernetes-types/core/v1"],
  "policy/v1 PodDisruptionBudget": ["policy/v1/PodDisruptionBudget", "PodDisruptionBudget",
                                    "kubernetes-types/policy/v1"],
};

const [folder, tsFile] = process.argv.slice(2);
const faults = [];
const objects = [];
for (const file of fs.readdirSync(folder).filter((name) => name.endsWith(".yaml")).sort()) {
  for (const document of YAML.parseAllDocuments(fs.readFileSync(path.join(folder, file), "utf8"))) {
    if (document.errors.length) faults.push(`${file}: ${document.errors[0].message}`);
    const object = document.toJS();
    if (!object) continue;
    const kind = `${object.apiVersion} ${object.kind}`;
    const where = `${file}: ${kind} ${object.metadata && object.metadata.name}`;
    if (!kinds[kind]) {
      faults.push(`${where}: no schema here for this kind`);
      continue;
    }
    const Model = require(`kubernetes-models/${kinds[kind][0]}`)[kinds[kind][1]];
    try {
      new Model(object).validate();
    } catch (error) {
      faults.push(`${where}: ${error.message}`);
    }
    objects.push({ kind, where, object });
  }
}

const typed = objects.map(({ kind, object }, n) => {
  const [, type, module] = kinds[kind];
  return `import type { ${type} as T${n} } from "${module}";\n` +
         `export const object${n}: T${n} = ${JSON.stringify(object, null, 2)};\n`;
});
fs.writeFileSync(tsFile, typed.join("\n"));

const one = (kind) => objects.filter((o) => o.kind === kind);
const matches = (selector, labels) =>
  Object.entries(selector || {}).every(([key, value]) => labels[key] === value);
for (const { where, object } of one("apps/v1 Deployment")) {
  const labels = object.spec.template.metadata.labels || {};
  if (!matches(object.spec.selector.matchLabels, labels))
    faults.push(`${where}: its selector does not match its pods' labels`);
  for (const { where: other, object: service } of one("v1 Service"))
    if (!matches(service.spec.selector, labels))
      faults.push(`${other}: selects no pod of ${where}`);
  for (const { where: other, object: budget } of one("policy/v1 PodDisruptionBudget"))
    if (!matches(budget.spec.selector.matchLabels, labels))
      faults.push(`${other}: selects no pod of ${where}`);
  for (const container of object.spec.template.spec.containers) {
    const ports = (container.ports || []).filter((port) => port.containerPort === 8080);
    const probe = container.readinessProbe && container.readinessProbe.httpGet;
    if (!ports.length) faults.push(`${where}: ${container.name} does not expose port 8080`);
    if (!probe || probe.path !== "/list" ||
        ![8080, ...ports.map((port) => port.name)].includes(probe.port))
      faults.push(`${where}: ${container.name}'s readiness probe is not GET /list on 8080`);
    if (!container.resources || !container.resources.requests)
      faults.push(`${where}: ${container.name} requests no resources`);
  }
}
if (!one("apps/v1 Deployment").length) faults.push(`${folder}: no Deployment`);

for (const fault of faults) console.error(fault);
if (faults.length) process.exit(1);
console.log(`${objects.length} objects valid against their kinds' schemas: ` +
            objects.map((o) => o.kind.split(" ")[1]).join(", "));
