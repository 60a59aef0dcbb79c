// The page: picks or drops .cob files, has the worker translate them one at
// a time, and shows the one in view as the window does (information panel,
// status text, pie, red warning, text). Every file of the visit keeps its
// line in the list, with its status or the reason it was refused.
import { zipSync } from './vendor/fflate.mjs';
import { latin1 } from './latin1.mjs';

// Longer texts are shown in part: the browser would take long to lay out
// tens of megabytes. Saving and copying still take the whole text.
const VIEW_LIMIT = 4 << 20;
const UNKNOWN = '????????';

const $ = (id) => document.getElementById(id);

// --- The worker ------------------------------------------------------------

// The files are read here and handed to the worker as bytes, READ_AHEAD at a
// time and up to AHEAD ahead of it, so that it never waits for the page.
// Reading a file as a stream costs this thread little; posting the File, or
// slicing it, would cost it a synchronous call to the browser for the file's
// size and date, about half a millisecond a file.
const READ_AHEAD = 32;
const AHEAD = 128;
// The core takes at most this many bytes; one more tells it the file is too
// long, so no more is read of a larger file.
const COB_LIMIT = 131072;

let worker = null;
let nextId = 1;
// Questions to the worker by id: the window's texts, and the jobs sent.
const pending = new Map();

function startWorker() {
  worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.results) return finished(data.results);
    const call = pending.get(data.id);
    if (!call) return;
    if (data.progress) return call.onProgress?.(data.progress);
    pending.delete(data.id);
    if (data.error !== undefined) call.reject(new Error(data.error));
    else call.resolve(data.result);
  };
  // A worker that failed to start or stopped: what it had is lost, the
  // next file gets a new one.
  worker.onerror = (event) => {
    event.preventDefault();
    const reason = event.message || 'the translator stopped';
    const lost = [...pending.values()];
    pending.clear();
    worker.terminate();
    startWorker();
    for (const call of lost) {
      if (!call.job) {
        call.reject(new Error(reason));
        continue;
      }
      sent--;
      settle(call.job, { state: 'failed', reason: 'not translated: ' + reason }, false);
    }
    pump();
  };
}

function ask(message) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, ...message });
  });
}

// --- Files and their lines ------------------------------------------------

// One file of the visit: { file, bytes, name, line, stateText, outcomes },
// `bytes` the promise of its bytes once it is read.
// `outcomes` holds by mode what came of the file: { state, result, reason },
// state being "running", "done", "refused" or "failed"; a mode without one
// is "waiting".
const entries = [];
const lineEntries = new WeakMap();
// Jobs { entry, mode } waiting to be read and sent, in order.
let queue = [];
let reading = 0;
let sent = 0;
let shown = null;
let mode = 'text';

const outcomeOf = (entry) => entry.outcomes[mode] ?? { state: 'waiting' };

function bosName(name) {
  const base = name.slice(name.lastIndexOf('/') + 1);
  return base.replace(/\.cob$/i, '') + '.bos';
}

function addFiles(files) {
  // For timing the page (web/speed.mjs): from the pick to the last outcome.
  performance.mark('quorvel:picked');
  const rows = document.createDocumentFragment();
  const added = [];
  for (const { file, name } of files) {
    const line = document.createElement('li');
    // The list's own numbers would be clipped by the lines' containment.
    const number = document.createElement('span');
    number.className = 'number';
    number.ariaHidden = 'true';
    number.textContent = `${entries.length + 1}.`;
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = name;
    const stateText = document.createElement('span');
    stateText.className = 'state';
    line.append(number, link, ' ', stateText);
    const entry = { file, bytes: null, name, line, stateText, outcomes: {} };
    lineEntries.set(line, entry);
    updateLine(entry);
    rows.append(line);
    entries.push(entry);
    added.push(entry);
  }
  $('file-list').append(rows);
  $('files').hidden = entries.length === 0;
  summarize();
  if (added.length === 1) show(added[0]);
  for (const entry of added) queue.push({ entry, mode });
  pump();
}

function updateLine(entry) {
  const { state, result, reason } = outcomeOf(entry);
  entry.line.dataset.state = state;
  entry.line.classList.toggle('warned', result?.warning === true);
  entry.stateText.textContent = state === 'waiting' ? 'waiting'
    : state === 'running' ? 'translating'
    : state === 'done' ? result.status + (result.warning ? '; ' + windowTexts.warning.join('') : '')
    : reason;
}

// The count of translated files, once a frame however many files finish.
let summaryPending = false;
function summarize() {
  if (summaryPending) return;
  summaryPending = true;
  requestAnimationFrame(() => {
    summaryPending = false;
    const done = entries.filter((e) => outcomeOf(e).state === 'done').length;
    $('download-all').disabled = done === 0;
    $('files-summary').textContent = `${done} of ${entries.length} files translated`;
  });
}

// Reads the next files and hands them to the worker, as far ahead as it may.
function pump() {
  while (reading < READ_AHEAD && reading + sent < AHEAD && queue.length > 0) {
    const job = queue.shift();
    if (job.entry.outcomes[job.mode] || job.entry.cleared) continue;
    job.entry.outcomes[job.mode] = { state: 'running' };
    if (job.mode === mode) changed(job.entry);
    reading++;
    read(job.entry).then((bytes) => {
      reading--;
      send(job, bytes);
    }, (error) => {
      reading--;
      settle(job, { state: 'failed', reason: 'cannot read: ' + (error?.message ?? error) });
    });
  }
  if (reading === 0 && sent === 0 && queue.length === 0) performance.mark('quorvel:settled');
}

// The file's first COB_LIMIT + 1 bytes, read once for every mode.
function read(entry) {
  entry.bytes ??= readStart(entry.file);
  entry.file = null;
  return entry.bytes;
}

async function readStart(file) {
  const reader = file.stream().getReader();
  const parts = [];
  let size = 0;
  while (size <= COB_LIMIT) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    size += value.length;
  }
  if (size > COB_LIMIT) reader.cancel();
  if (parts.length === 1 && size <= COB_LIMIT) return parts[0];
  const bytes = new Uint8Array(Math.min(size, COB_LIMIT + 1));
  let at = 0;
  for (const part of parts) {
    bytes.set(part.subarray(0, bytes.length - at), at);
    at += part.length;
  }
  return bytes;
}

// Jobs read in one task go to the worker in one message.
let outbox = [];
function send(job, bytes) {
  const id = nextId++;
  pending.set(id, { job, onProgress: (progress) => job.entry === shown && job.mode === mode &&
    renderProgress(progress.status, progress.percent) });
  sent++;
  if (outbox.length === 0) {
    queueMicrotask(() => {
      worker.postMessage({ files: outbox });
      outbox = [];
    });
  }
  outbox.push({ id, bytes, name: job.entry.name, mode: job.mode, progress: job.entry === shown && job.mode === mode });
}

// Results from the worker.
function finished(results) {
  for (const { id, result, error } of results) {
    const call = pending.get(id);
    if (!call) continue;
    pending.delete(id);
    sent--;
    settle(call.job, error !== undefined ? { state: 'failed', reason: 'not translated: ' + error }
      : result.refused !== undefined ? { state: 'refused', reason: result.refused }
      : { state: 'done', result }, false);
  }
  pump();
}

function settle({ entry, mode: jobMode }, outcome, next = true) {
  entry.outcomes[jobMode] = outcome;
  if (jobMode === mode) changed(entry);
  if (next) pump();
}

// A file's outcome in the mode shown changed: its line, and the view when
// it is the file in view.
function changed(entry) {
  updateLine(entry);
  summarize();
  if (entry === shown) render(entry);
}

// Another text chosen: every file shows it, the file in view translated first.
function chooseMode(chosen) {
  mode = chosen;
  for (const entry of entries) updateLine(entry);
  summarize();
  const missing = entries.filter((entry) => !entry.outcomes[mode]);
  if (missing.includes(shown)) {
    missing.splice(missing.indexOf(shown), 1);
    missing.unshift(shown);
  }
  queue = missing.map((entry) => ({ entry, mode }));
  if (shown) render(shown);
  if (queue.length > 0) performance.mark('quorvel:picked');
  pump();
}

// --- The view of one file ---------------------------------------------------

let windowTexts = { title: '', captions: [], warning: [] };

function buildPanel() {
  const rows = $('info');
  rows.replaceChildren();
  windowTexts.captions.forEach((caption, i) => {
    const row = document.createElement('div');
    row.className = i === 0 ? 'row file' : 'row';
    const dt = document.createElement('dt');
    const dd = document.createElement('dd');
    dt.textContent = caption;
    dd.textContent = UNKNOWN;
    row.append(dt, dd);
    rows.append(row);
  });
  $('warning').replaceChildren(...windowTexts.warning.map((text) => {
    const p = document.createElement('p');
    p.textContent = text;
    return p;
  }));
  document.title = windowTexts.title;
  $('title').textContent = windowTexts.title;
}

function renderProgress(status, percent) {
  $('status').textContent = status;
  const pie = $('pie');
  pie.style.setProperty('--percent', percent);
  pie.setAttribute('aria-valuenow', percent);
  pie.querySelector('span').textContent = `${percent}%`;
}

function show(entry) {
  shown = entry;
  for (const e of entries) e.line.classList.toggle('shown', e === entry);
  // A file brought into view waits for no other.
  const at = queue.findIndex((job) => job.entry === entry && job.mode === mode);
  if (at > 0) queue.unshift(...queue.splice(at, 1));
  render(entry);
}

function render(entry) {
  const { state, result, reason } = outcomeOf(entry);
  const values = $('info').querySelectorAll('dd');
  windowTexts.captions.forEach((caption, i) => {
    values[i].textContent = result ? result.info[caption] : i === 0 ? entry.name : UNKNOWN;
  });
  $('warning').hidden = !result?.warning;
  $('save').disabled = $('copy').disabled = !result;
  const text = $('bos-text');
  const note = $('text-note');
  if (state === 'running' || state === 'waiting') {
    renderProgress(state === 'running' ? '' : 'waiting', 0);
    text.textContent = '';
    note.hidden = true;
    return;
  }
  renderProgress(result ? result.status : reason, result ? 100 : 0);
  if (!result) {
    text.textContent = '';
    note.hidden = true;
    return;
  }
  const bos = result.bos;
  text.textContent = latin1(bos.length > VIEW_LIMIT ? bos.subarray(0, VIEW_LIMIT) : bos);
  note.hidden = bos.length <= VIEW_LIMIT;
  note.textContent = `The text is ${bos.length.toLocaleString('en')} bytes long; this view shows its first ` +
    `${VIEW_LIMIT.toLocaleString('en')}. "Save as .BOS" and "Copy" take all of it.`;
}

// --- Saving -------------------------------------------------------------------

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The text shown, of the file in view, in the mode chosen.
const shownText = () => (shown && outcomeOf(shown).result?.bos) ?? null;

function saveShown() {
  const bos = shownText();
  if (bos) download(new Blob([bos], { type: 'application/octet-stream' }), bosName(shown.name));
}

async function copyShown() {
  const bos = shownText();
  if (!bos) return;
  const text = latin1(bos);
  try {
    await navigator.clipboard.writeText(text);
    flash($('copy'), 'Copied');
  } catch {
    // Without the clipboard interface (a page not served over https):
    // through a selection.
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    flash($('copy'), copied ? 'Copied' : 'Cannot copy');
  }
}

function flash(button, text) {
  const label = button.dataset.label ?? (button.dataset.label = button.textContent);
  button.textContent = text;
  setTimeout(() => (button.textContent = label), 1500);
}

// Every text done in the mode chosen. Two files of one name (from different
// folders) get " (2)", " (3)" ... in the archive.
function downloadAll() {
  const files = {};
  for (const entry of entries) {
    const { result } = outcomeOf(entry);
    if (!result) continue;
    const path = entry.name.includes('/') ? entry.name.slice(0, entry.name.lastIndexOf('/') + 1) : '';
    const base = bosName(entry.name);
    let name = path + base;
    for (let n = 2; name in files; ++n) name = path + base.replace(/\.bos$/, ` (${n}).bos`);
    files[name] = [result.bos, { level: 6 }];
  }
  download(new Blob([zipSync(files)], { type: 'application/zip' }), 'quorvel-bos.zip');
}

// --- Picking and dropping ---------------------------------------------------

const isCob = (name) => /\.cob$/i.test(name);

// What a picker gives: every file picked by name; of a folder, its .cob files.
function fromInput(input, folder) {
  const files = [...input.files]
    .filter((file) => !folder || isCob(file.name))
    .map((file) => ({ file, name: file.webkitRelativePath || file.name }));
  input.value = '';
  if (folder) files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return files;
}

// A dropped folder is searched with its subfolders for .cob files.
async function fromEntry(entry, files) {
  if (entry.isFile) {
    if (isCob(entry.name)) {
      files.push({ file: await new Promise((resolve, reject) => entry.file(resolve, reject)),
        name: entry.fullPath.replace(/^\//, '') });
    }
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await fromEntry(child, files);
  }
}

async function fromDrop(dataTransfer) {
  const files = [];
  const folders = [];
  for (const item of dataTransfer.items) {
    if (item.kind !== 'file') continue;
    const entry = item.webkitGetAsEntry?.();
    if (entry?.isDirectory) folders.push(entry);
    else {
      const file = item.getAsFile();
      if (file) files.push({ file, name: file.name });
    }
  }
  for (const folder of folders) {
    const found = [];
    await fromEntry(folder, found);
    found.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    files.push(...found);
  }
  return files;
}

function wire() {
  $('cob-files').addEventListener('change', (event) => addFiles(fromInput(event.target, false)));
  $('cob-folder').addEventListener('change', (event) => addFiles(fromInput(event.target, true)));
  $('save').addEventListener('click', saveShown);
  $('copy').addEventListener('click', copyShown);
  $('download-all').addEventListener('click', downloadAll);
  $('mode').addEventListener('change', (event) => chooseMode(event.target.value));
  $('file-list').addEventListener('click', (event) => {
    const link = event.target.closest('a');
    if (!link) return;
    event.preventDefault();
    show(lineEntries.get(link.parentElement));
  });
  $('clear').addEventListener('click', () => {
    for (const entry of entries.splice(0)) entry.cleared = true;
    $('file-list').replaceChildren();
    queue = [];
    shown = null;
    $('files').hidden = true;
    buildPanel();
    renderProgress('', 0);
    $('warning').hidden = true;
    $('bos-text').textContent = '';
    $('text-note').hidden = true;
    $('save').disabled = $('copy').disabled = true;
  });

  const body = document.body;
  let depth = 0;
  body.addEventListener('dragenter', (event) => {
    event.preventDefault();
    if (depth++ === 0) body.classList.add('dragging');
  });
  body.addEventListener('dragleave', () => {
    if (--depth === 0) body.classList.remove('dragging');
  });
  body.addEventListener('dragover', (event) => event.preventDefault());
  body.addEventListener('drop', async (event) => {
    event.preventDefault();
    depth = 0;
    body.classList.remove('dragging');
    addFiles(await fromDrop(event.dataTransfer));
  });
}

async function start() {
  // The browser may bring back the choice of the last visit.
  mode = $('mode').value;
  startWorker();
  wire();
  try {
    windowTexts = await ask({ texts: true });
    buildPanel();
    document.body.dataset.ready = 'true';
  } catch (error) {
    $('status').textContent = 'The translator could not start: ' + error.message;
  }
}

start();
