// Quorvel's translation core, compiled to WebAssembly, for a page, a worker
// or Node:
//
//   import { translate } from './quorvel.mjs';
//   const result = await translate(bytes, 'armcom.cob');
//   if (result.refused) console.error(result.refused);
//   else fs.writeFileSync('armcom.bos', result.bos);  // CR LF, bytes as they are
//
// `bos` is a Uint8Array of exactly the bytes "Save as .BOS" writes. Texts from
// inside a COB file are Latin-1, one byte a character; `name` is written as
// UTF-8, as the system names files.
import createCore from './quorvel-core.mjs';
import { latin1 } from './latin1.mjs';

export { latin1 };

// The modes the core offers, by the number it knows them by.
const MODES = { text: 0, literal: 1, structured: 2 };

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

async function startCore() {
  compiled ??= compileCore();
  const module = await compiled;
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

class Reader {
  constructor(heap, at, size) {
    this.bytes = heap.slice(at, at + size);
    this.view = new DataView(this.bytes.buffer);
    this.at = 0;
  }
  word() {
    const value = this.view.getUint32(this.at, true);
    this.at += 4;
    return value;
  }
  raw() {
    const size = this.word();
    const bytes = this.bytes.subarray(this.at, this.at + size);
    this.at += size;
    return bytes;
  }
  text() {
    return latin1(this.raw());
  }
  texts() {
    const list = [];
    for (let n = this.word(); n > 0; --n) list.push(this.text());
    return list;
  }
}

function callCore(Core, name, ...args) {
  const at = Core[`_${name}`](...args);
  return new Reader(Core.HEAPU8, at, Core._qv_result_size());
}

// The window's fixed texts: its caption, the captions of the information
// panel in their order, and the three lines of the red warning panel.
export async function windowTexts() {
  const Core = await core();
  const r = callCore(Core, 'qv_window_texts');
  const title = r.text();
  const captions = [];
  for (let i = 0; i < 11; ++i) captions.push(r.text());
  const warning = [r.text(), r.text(), r.text()];
  Core._qv_release();
  return { title, captions, warning };
}

// Translates the bytes of a COB file (a Uint8Array, an ArrayBuffer or a
// Buffer). Resolves to
//   { bos, status, warning, info, scripts, pieces, extents }
// or to { refused } with the reason. `options.mode` is "text" (the default:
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
  if (!Object.hasOwn(MODES, mode)) throw new TypeError(`unknown mode "${mode}"; known: ${Object.keys(MODES).join(', ')}`);
  const input = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const nameBytes = utf8.encode(String(name));
  const Core = await core();
  const file = Core._qv_alloc(input.length);
  const fileName = Core._qv_alloc(nameBytes.length);
  try {
    Core.HEAPU8.set(input, file);
    Core.HEAPU8.set(nameBytes, fileName);
    progressListener = onProgress;
    Core._qv_clear_headers();
    for (const header of headers) {
      const headerName = utf8.encode(String(header.name));
      const headerBytes = header.bytes instanceof Uint8Array ? header.bytes : new Uint8Array(header.bytes);
      const at = Core._qv_alloc(headerName.length + headerBytes.length);
      Core.HEAPU8.set(headerName, at);
      Core.HEAPU8.set(headerBytes, at + headerName.length);
      Core._qv_add_header(at, headerName.length, at + headerName.length, headerBytes.length);
      Core._qv_free(at);
    }
    const r = callCore(Core, 'qv_translate', file, input.length, fileName, nameBytes.length, MODES[mode], onProgress ? 1 : 0);
    if (r.word() === 1) return { refused: r.text() };
    const status = r.text();
    const warning = r.word() === 1;
    const info = {};
    for (let i = 0; i < 11; ++i) {
      const caption = r.text();
      const value = r.raw();
      // The file label holds the name as given.
      info[caption] = i === 0 ? utf8Decoder.decode(value) : latin1(value);
    }
    const scripts = r.texts();
    const pieces = r.texts();
    const extents = r.texts();
    const at = r.word();
    const bos = Core.HEAPU8.slice(at, at + r.word());
    const result = { bos, status, warning, info, scripts, pieces, extents };
    if (mode === 'structured') result.roundTrip = { scripts: r.word(), of: r.word(), summary: r.text() };
    return result;
  } catch (error) {
    // An internal failure stops the core for good: start a new one next time.
    corePromise = null;
    throw error;
  } finally {
    progressListener = null;
    if (corePromise) {
      Core._qv_release();
      Core._qv_free(file);
      Core._qv_free(fileName);
    }
  }
}
