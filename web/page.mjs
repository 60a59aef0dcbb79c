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

let worker = null;
let nextId = 1;
const pending = new Map();

function startWorker() {
  worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => {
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
    for (const call of pending.values()) call.reject(new Error(reason));
    pending.clear();
    worker.terminate();
    startWorker();
  };
}

function ask(message, transfer = [], onProgress = null) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, ...message }, transfer);
  });
}

// --- Files and their lines ------------------------------------------------

// One file of the visit: { file, name, line, state, result, reason }, state
// being "waiting", "running", "done", "refused" or "failed".
const entries = [];
const queue = [];
let shown = null;

function bosName(name) {
  const base = name.slice(name.lastIndexOf('/') + 1);
  return base.replace(/\.cob$/i, '') + '.bos';
}

function addFiles(files) {
  const list = $('file-list');
  const added = [];
  for (const { file, name } of files) {
    const entry = { file, name, state: 'waiting', result: null, reason: '' };
    entry.line = document.createElement('li');
    entry.line.innerHTML = '<a href="#"></a> <span class="state"></span>';
    entry.line.querySelector('a').textContent = name;
    entry.line.querySelector('a').addEventListener('click', (event) => {
      event.preventDefault();
      show(entry);
    });
    list.append(entry.line);
    entries.push(entry);
    added.push(entry);
    updateLine(entry);
  }
  $('files').hidden = entries.length === 0;
  // For timing the page (web/speed.mjs): from the pick to the last outcome.
  performance.mark('quorvel:picked');
  if (added.length === 1) show(added[0]);
  queue.push(...added);
  runQueue();
}

function updateLine(entry) {
  const state = entry.line.querySelector('.state');
  entry.line.dataset.state = entry.state;
  entry.line.classList.toggle('warned', entry.result?.warning === true);
  if (entry.state === 'waiting') state.textContent = 'waiting';
  else if (entry.state === 'running') state.textContent = 'translating';
  else if (entry.state === 'done') {
    state.textContent = entry.result.status + (entry.result.warning ? '; ' + windowTexts.warning.join('') : '');
  } else state.textContent = entry.reason;
  summarize();
}

// The count of translated files, once a frame however many files finish.
let summaryPending = false;
function summarize() {
  if (summaryPending) return;
  summaryPending = true;
  requestAnimationFrame(() => {
    summaryPending = false;
    const done = entries.filter((e) => e.state === 'done').length;
    $('download-all').disabled = done === 0;
    $('files-summary').textContent = `${done} of ${entries.length} files translated`;
  });
}

// Up to IN_FLIGHT files are read and handed to the worker ahead, so that it
// never waits for the page between two files.
const IN_FLIGHT = 8;
let inFlight = 0;

function runQueue() {
  while (inFlight < IN_FLIGHT && queue.length > 0) {
    inFlight++;
    translateEntry(queue.shift()).finally(() => {
      inFlight--;
      runQueue();
      if (inFlight === 0) performance.mark('quorvel:settled');
    });
  }
}

async function translateEntry(entry) {
  entry.state = 'running';
  updateLine(entry);
  if (entry === shown) render(entry);
  try {
    // The worker reads the file: reading (and even slicing) a file costs the
    // page's thread a millisecond or so a file.
    const result = await ask({ file: entry.file, name: entry.name, mode: $('mode').value, progress: entry === shown },
      [], (progress) => entry === shown && renderProgress(progress.status, progress.percent));
    if (result.refused !== undefined) {
      entry.state = 'refused';
      entry.reason = result.refused;
    } else {
      entry.state = 'done';
      entry.result = result;
    }
  } catch (error) {
    entry.state = 'failed';
    entry.reason = 'not translated: ' + error.message;
  }
  entry.file = null;
  updateLine(entry);
  if (entry === shown) render(entry);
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
  render(entry);
}

function render(entry) {
  const result = entry.state === 'done' ? entry.result : null;
  const values = $('info').querySelectorAll('dd');
  windowTexts.captions.forEach((caption, i) => {
    values[i].textContent = result ? result.info[caption] : i === 0 ? entry.name : UNKNOWN;
  });
  $('warning').hidden = !result?.warning;
  $('save').disabled = $('copy').disabled = !result;
  const text = $('bos-text');
  const note = $('text-note');
  if (entry.state === 'running' || entry.state === 'waiting') {
    renderProgress(entry.state === 'running' ? '' : 'waiting', 0);
    text.textContent = '';
    note.hidden = true;
    return;
  }
  renderProgress(result ? result.status : entry.reason, result ? 100 : 0);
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

function saveShown() {
  if (shown?.state !== 'done') return;
  download(new Blob([shown.result.bos], { type: 'application/octet-stream' }), bosName(shown.name));
}

async function copyShown() {
  if (shown?.state !== 'done') return;
  const text = latin1(shown.result.bos);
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

// Two files of one name (from different folders) get " (2)", " (3)" ... in
// the archive.
function downloadAll() {
  const files = {};
  for (const entry of entries) {
    if (entry.state !== 'done') continue;
    const path = entry.name.includes('/') ? entry.name.slice(0, entry.name.lastIndexOf('/') + 1) : '';
    const base = bosName(entry.name);
    let name = path + base;
    for (let n = 2; name in files; ++n) name = path + base.replace(/\.bos$/, ` (${n}).bos`);
    files[name] = [entry.result.bos, { level: 6 }];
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
  $('clear').addEventListener('click', () => {
    for (const entry of entries.splice(0)) entry.line.remove();
    queue.length = 0;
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
