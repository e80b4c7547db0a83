// Usage: node wasi.mjs MODULE SECONDS < INPUT
// Plays the game's WebAssembly module outside any browser, under Node's own
// WASI, with the calendar clock pinned at SECONDS since the epoch: what the
// program itself writes for INPUT, for the page's transcript to be held to.
import { readFileSync } from "node:fs";
import { argv, exit } from "node:process";
import { WASI } from "node:wasi";

const [module, seconds] = argv.slice(2);
const wasi = new WASI({ version: "preview1", args: [], env: {}, returnOnExit: true });
let memory;
const pinned = {
  clock_time_get(id, precision, time) {
    new DataView(memory.buffer).setBigUint64(time, BigInt(seconds) * 1000000000n, true);
    return 0;
  },
};
const { instance } = await WebAssembly.instantiate(readFileSync(module), {
  wasi_snapshot_preview1: { ...wasi.wasiImport, ...pinned },
});
memory = instance.exports.memory;
exit(wasi.start(instance));
