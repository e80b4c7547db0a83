// Usage: node cyclonedx.mjs BOM.json
// Checks a CycloneDX bill of materials with the validator of the format's
// own project (its JavaScript library, strict JSON schema of the BOM's
// spec version), which lives beside this file, in node_modules. Prints
// "valid: ..." and ends 0, or prints each error and ends 1.
import { readFileSync } from 'node:fs'
import { Spec, Validation } from '@cyclonedx/cyclonedx-library'

const path = process.argv[2]
const text = readFileSync(path, 'utf8')
const version = JSON.parse(text).specVersion
const known = Object.values(Spec.Version)
if (!known.includes(version)) {
  console.log(`${path}: CycloneDX ${version} is none of the versions the validator knows (${known.join(', ')})`)
  process.exit(1)
}
const errors = await new Validation.JsonStrictValidator(version).validate(text)
if (errors !== null) {
  console.log(`${path}: not valid CycloneDX ${version} JSON:`)
  console.log(JSON.stringify(errors, null, 1))
  process.exit(1)
}
console.log(`valid: ${path} is CycloneDX ${version} JSON, as @cyclonedx/cyclonedx-library's strict validator reads it`)
