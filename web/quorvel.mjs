// Quorvel's core, compiled to WebAssembly, for a page, a worker or Node:
//
//   import { translate, compile } from './quorvel.mjs';
//   const result = await translate(bytes, 'armcom.cob');
//   if (result.refused) console.error(result.refused);
//   else fs.writeFileSync('armcom.bos', result.bos);  // CR LF, bytes as they are
//
//   const { cob, diagnostics, status } = await compile([{ name: 'armpw.bos', bytes: source },
//     { name: 'exptype.h', bytes: header }], { defines: ['NOHEATCLOUD=128'] });
//   for (const d of diagnostics) console.error(d.text);
//   if (cob) fs.writeFileSync('armpw.cob', cob);
//
// `bos` is a Uint8Array of exactly the bytes "Save as .BOS" writes, `cob`
// the bytes quorvel-cli --compile writes. Texts from inside a COB file are
// Latin-1, one byte a character; names are written as UTF-8, as the system
// names files.
import createCore from './quorvel-core.mjs';
import { latin1 } from './latin1.mjs';

export { latin1 };

const utf8 = new TextEncoder();
const utf8Decoder = new TextDecoder();

async function compileCore() {
  const url = new URL('./quorvel-core.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    // Node: its fetch does not read files.
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
  return WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(response)
    : WebAssembly.compile(await response.arrayBuffer());
}

let compiled = null;
let corePromise = null;
let progressListener = null;

// The core's WebAssembly module, compiled once. A page that runs the core in
// more than one worker compiles it once and hands it to each
// (useCoreModule): workers given one module share its compiled code, and
// the browser's faster code for a function that runs often, whichever
// worker ran it.
export function coreModule() {
  compiled ??= compileCore().catch((error) => {
    compiled = null;
    throw error;
  });
  return compiled;
}

// Runs the core from `module` (what coreModule gave elsewhere, posted here),
// if it has not started from its own yet.
export function useCoreModule(module) {
  compiled ??= Promise.resolve(module);
}

async function startCore() {
  const module = await coreModule();
  return createCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    onProgress(status, percent) {
      if (progressListener) progressListener(latin1(status), percent);
    },
  });
}

// The core, started once; a core that stopped on an internal error is
// started again for the next file.
function core() {
  corePromise ??= startCore().catch((error) => {
    corePromise = null;
    throw error;
  });
  return corePromise;
}

// Every call of the core leaves its result as JSON in the core's memory; a
// byte string in it stands as {"heap": [address, length]} and is copied out.
function callCore(Core, name, ...args) {
  const at = Core[`_${name}`](...args);
  const text = utf8Decoder.decode(Core.HEAPU8.subarray(at, at + Core._qv_result_size()));
  return JSON.parse(text, (key, value) =>
    Array.isArray(value?.heap) ? Core.HEAPU8.slice(value.heap[0], value.heap[0] + value.heap[1]) : value);
}

// Runs `work(Core, keep)` on the core; what `keep` is given (a byte string
// copied into the core's memory) is freed afterwards, with the result.
async function withCore(work) {
  const Core = await core();
  const buffers = [];
  const keep = (bytes) => {
    const at = Core._qv_alloc(bytes.length);
    buffers.push(at);
    Core.HEAPU8.set(bytes, at);
    return at;
  };
  try {
    return work(Core, keep);
  } catch (error) {
    // An internal failure stops the core for good: start a new one next time.
    corePromise = null;
    throw error;
  } finally {
    if (corePromise) {
      Core._qv_release();
      for (const at of buffers) Core._qv_free(at);
    }
  }
}

let aboutPromise = null;

// What the core says of itself, once: the window's caption (`title`), the
// information panel's `captions` in their order, the three lines of the red
// `warning` panel, the text `modes` translate makes, the `dialects` compile
// takes, and the `limits` in bytes of a COB file and a BOS source.
export function about() {
  aboutPromise ??= withCore((Core) => callCore(Core, 'qv_about')).catch((error) => {
    aboutPromise = null;
    throw error;
  });
  return aboutPromise;
}

// The window's fixed texts (and the rest of about()).
export const windowTexts = about;

const asBytes = (bytes) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));

// Translates the bytes of a COB file (a Uint8Array, an ArrayBuffer or a
// Buffer). Resolves to
//   { bos, status, warning, info, scripts, pieces, extents }
// (with `cause` beside a true `warning`: which script did not start where
// the tables say) or to { refused } with the reason. `options.mode` is "text" (the default:
// the translation with every naming pass), "literal" (the lines as the
// pattern readers made them) or "structured" (BOS source with blocks and
// expressions, which compiles back to the file's code). The structured mode
// adds `roundTrip: { scripts, of, summary }`: how many of the file's scripts
// its text, compiled, gives back, and quorvel-cli --verify's words for it;
// its status is the window's ("STRUCTURED: 8 of 8 scripts round-trip").
// `options.onProgress(status, percent)` hears the status texts and the pie's
// percentage while the translation runs. `options.headers`, a list of
// { name, bytes }, are the mod's .h files given with the COB file: the
// structured text uses their #define names and includes them.
export async function translate(bytes, name, { mode = 'text', onProgress = null, headers = [] } = {}) {
  const { modes } = await about();
  if (!modes.includes(mode)) throw new TypeError(`unknown mode "${mode}"; known: ${modes.join(', ')}`);
  const input = asBytes(bytes);
  const nameBytes = utf8.encode(String(name));
  return withCore((Core, keep) => {
    progressListener = onProgress;
    Core._qv_clear_headers();
    for (const header of headers) {
      const headerName = utf8.encode(String(header.name));
      const headerBytes = asBytes(header.bytes);
      Core._qv_add_header(keep(headerName), headerName.length, keep(headerBytes), headerBytes.length);
    }
    try {
      return callCore(Core, 'qv_translate', keep(input), input.length, keep(nameBytes), nameBytes.length,
        modes.indexOf(mode), onProgress ? 1 : 0);
    } finally {
      progressListener = null;
    }
  });
}

// A text as bytes: one byte a character when every character fits in one
// (so that a text shown from Latin-1 bytes goes back as the same bytes),
// else UTF-8.
function textBytes(text) {
  if (!/[^\u0000-\u00ff]/.test(text)) return Uint8Array.from(text, (c) => c.charCodeAt(0));
  return utf8.encode(text);
}

const isSource = (name) => /\.bos$/i.test(name);

// Compiles a BOS source as quorvel-cli --compile does. `files` is an array
// of { name, bytes } (bytes a Uint8Array, an ArrayBuffer, a Buffer or a
// text): the first .bos is compiled, and the others are what its #include
// lines find, by path or else by name in any letter case. Options as the
// command line's:
//   dialect   a preset of about().dialects or settings (--dialect)
//   defines   ["NAME", "NAME=VALUE", ...] or { NAME: VALUE } (-D)
//   warnings  false leaves the warnings out (-w)
//   like      the bytes of a shipped COB file, or { name, bytes }: compiled
//             in the dialect that gives most of its scripts (--like)
// Resolves to { cob, diagnostics, status, info }, without `cob` and `info`
// when the source does not compile; `info` is the compiled file's panel
// (translate's, by caption: its header's values, under the source's name). `status` is quorvel-cli's status line after "FILE: ";
// each of `diagnostics` is { file, line, column, severity ("error" or
// "warning"), message, text (the line quorvel-cli prints) }. Matched with a
// shipped file, `status` is "N of M scripts as in NAME with --dialect
// SETTINGS" and a line for each script that differs, and `like` is
// { scripts, of, dialect }.
export async function compile(files, { dialect = '', defines = [], warnings = true, like = null } = {}) {
  if (!Array.isArray(files) || !files.some((file) => isSource(String(file?.name)))) {
    throw new TypeError('compile takes an array of { name, bytes } with a .bos file among them');
  }
  const definitions = Array.isArray(defines) ? defines.map(String)
    : Object.entries(defines).map(([name, value]) => `${name}=${value}`);
  const given = files.map(({ name, bytes }) => ({
    name: utf8.encode(String(name)),
    bytes: typeof bytes === 'string' ? textBytes(bytes) : asBytes(bytes),
  }));
  const dialectBytes = utf8.encode(String(dialect));
  const main = files.find((file) => isSource(String(file.name)));
  const shipped = like === null ? null : like.bytes !== undefined
    ? { name: utf8.encode(String(like.name)), bytes: asBytes(like.bytes) }
    : { name: utf8.encode(String(main.name).replace(/^.*\//, '').replace(/\.[^.]*$/, '') + '.cob'), bytes: asBytes(like) };
  const result = await withCore((Core, keep) => {
    Core._qv_compile_begin();
    for (const { name, bytes } of given) Core._qv_compile_file(keep(name), name.length, keep(bytes), bytes.length);
    for (const definition of definitions) {
      const text = utf8.encode(definition);
      Core._qv_compile_define(keep(text), text.length);
    }
    if (shipped) Core._qv_compile_like(keep(shipped.name), shipped.name.length, keep(shipped.bytes), shipped.bytes.length);
    return callCore(Core, 'qv_compile', keep(dialectBytes), dialectBytes.length, warnings ? 1 : 0);
  });
  if (result.error !== undefined) throw new TypeError(result.error);
  return result;
}
