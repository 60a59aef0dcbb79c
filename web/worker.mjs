// Runs the translations off the page's thread, one file at a time, so that
// the page never freezes. Messages in:
//   { id, texts: true }                       the window's fixed texts
//   { id, file, name, mode, progress }        a file (a Blob) to translate
// Messages out: { id, progress: { status, percent } } while a file runs (at
// most one every PROGRESS_INTERVAL ms, and at each new status text), then
// { id, result } or { id, error }.
import { translate, windowTexts } from './quorvel.mjs';

const PROGRESS_INTERVAL = 40;
// The core takes at most this many bytes; one more tells it the file is too
// long, so no more is read of a larger file.
const COB_LIMIT = 131072;

async function handle({ id, texts, file, name, mode, progress }) {
  if (texts) return windowTexts();
  const bytes = new Uint8Array(await (file.size > COB_LIMIT ? file.slice(0, COB_LIMIT + 1) : file).arrayBuffer());
  let lastStatus = null;
  let lastTime = 0;
  const onProgress = progress
    ? (status, percent) => {
        const now = performance.now();
        if (status === lastStatus && now - lastTime < PROGRESS_INTERVAL) return;
        lastStatus = status;
        lastTime = now;
        self.postMessage({ id, progress: { status, percent } });
      }
    : null;
  return translate(bytes, name, { mode, onProgress });
}

self.onmessage = async (event) => {
  const { id } = event.data;
  try {
    const result = await handle(event.data);
    self.postMessage({ id, result }, result?.bos ? [result.bos.buffer] : []);
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};
