// Runs the translations and compilations off the page's thread, one file at
// a time, so that the page never freezes. Messages in:
//   { id, texts: true }                       what the core says of itself
//   { files: [{ id, bytes, name, mode, progress, headers }, ...] }
//                                             files to translate, in order;
//                                             { id, compile: { files, options } }
//                                             among them compiles a source
// Messages out: { id, progress: { status, percent } } while a file with
// `progress` runs (at most one every PROGRESS_INTERVAL ms, and at each new
// status text); { results: [{ id, result } or { id, error }, ...] } as files
// are done; { id, result } or { id, error } for the texts.
//
// Results go back together, as they come at most every FLUSH_INTERVAL ms:
// a message for each of hundreds of small files would cost the page more
// than their translation. A file whose progress is shown goes back at once,
// and so does the last one waiting.
import { about, compile, translate } from './quorvel.mjs';

const PROGRESS_INTERVAL = 40;
const FLUSH_INTERVAL = 25;

const waiting = [];
let outbox = [];
let transfer = [];
let lastFlush = 0;
let running = false;

function flush() {
  if (outbox.length > 0) self.postMessage({ results: outbox }, transfer);
  outbox = [];
  transfer = [];
  lastFlush = performance.now();
}

function progressReporter(id) {
  let lastStatus = null;
  let lastTime = 0;
  return (status, percent) => {
    const now = performance.now();
    if (status === lastStatus && now - lastTime < PROGRESS_INTERVAL) return;
    lastStatus = status;
    lastTime = now;
    self.postMessage({ id, progress: { status, percent } });
  };
}

async function run() {
  running = true;
  while (waiting.length > 0) {
    const { id, bytes, name, mode, progress, headers, compile: compilation } = waiting.shift();
    try {
      if (compilation) {
        const result = await compile(compilation.files, compilation.options);
        outbox.push({ id, result });
        if (result.cob) transfer.push(result.cob.buffer);
      } else {
        const result = await translate(bytes, name,
          { mode, headers: headers ?? [], onProgress: progress ? progressReporter(id) : null });
        // The page shows no lists: they would only cost copying.
        const { scripts, pieces, extents, ...shown } = result;
        outbox.push({ id, result: shown });
        if (result.bos) transfer.push(result.bos.buffer);
      }
    } catch (error) {
      outbox.push({ id, error: String(error?.message ?? error) });
    }
    if (progress || waiting.length === 0 || performance.now() - lastFlush >= FLUSH_INTERVAL) flush();
  }
  running = false;
}

self.onmessage = async ({ data }) => {
  if (data.files) {
    waiting.push(...data.files);
    if (!running) run();
    return;
  }
  try {
    self.postMessage({ id: data.id, result: await about() });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
