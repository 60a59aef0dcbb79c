// The page: picks or drops .cob files, has its workers translate them, and
// shows the one in view as the window does (information panel, status
// text, pie, red warning, text). BOS sources picked or dropped with
// their headers are compiled, each with the headers given beside it, and
// matched against a shipped .cob of their name given with them. Every file
// of the visit keeps its line in the list, with its status or the reason it
// was refused.
import { zipSync } from './vendor/fflate.mjs';
import { latin1 } from './latin1.mjs';

// Longer texts are shown in part: the browser would take long to lay out
// tens of megabytes. Saving and copying still take the whole text.
const VIEW_LIMIT = 4 << 20;
const UNKNOWN = '????????';

const $ = (id) => document.getElementById(id);

// --- The workers -----------------------------------------------------------

// The files are read here and handed to the workers as bytes, READ_AHEAD at
// a time and up to AHEAD ahead of them, so that they never wait for the
// page. Reading a file as a stream costs this thread little; posting the
// File, or slicing it, would cost it a synchronous call to the browser for
// the file's size and date, about half a millisecond a file.
const READ_AHEAD = 32;
const AHEAD = 128;
// Jobs go to a worker together, every BATCH_TIME ms, while it has SOON
// or more in hand.
const SOON = 8;
const BATCH_TIME = 15;
// The core says how many bytes it takes of a COB file and of a source
// (about.limits); one more tells it a file is too long, so no more is read.

// Two workers where there are two cores: many files are done in about half
// the time, and the core's code, compiled once here and shared by both,
// reaches the browser's faster tier sooner, as both run it.
const WORKERS = Math.max(1, Math.min(2, navigator.hardwareConcurrency || 1));
// { worker, sent (jobs it has), known (keys of the files it keeps), outbox
// (jobs read in one task, sent in one message) } for each.
const workers = [];
let coreModule = null;
let nextId = 1;
// Questions to the workers by id: the window's texts, and the jobs sent,
// with the slot of the worker asked.
const pending = new Map();

function startWorker(slot) {
  const worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
  workers[slot] = { worker, sent: 0, known: new Set(), outbox: [] };
  if (coreModule) worker.postMessage({ module: coreModule });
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
    const lost = [...pending].filter(([, call]) => call.slot === slot);
    for (const [id] of lost) pending.delete(id);
    worker.terminate();
    startWorker(slot);
    for (const [, call] of lost) {
      if (!call.job) {
        call.reject(new Error(reason));
        continue;
      }
      sent--;
      settle(call.job, { state: 'failed', reason: (call.job.mode === COMPILE ? 'not compiled: ' : 'not translated: ') + reason }, false);
    }
    pump();
  };
}

async function startWorkers() {
  // Without a module of its own (a failed compile here), each worker
  // compiles the core itself.
  coreModule = await import('./quorvel.mjs').then((core) => core.coreModule()).catch(() => null);
  for (let slot = 0; slot < WORKERS; ++slot) startWorker(slot);
}

function ask(message) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject, slot: 0 });
    workers[0].worker.postMessage({ id, ...message });
  });
}

// --- Files and their lines ------------------------------------------------

// One file of the visit: { kind, file, bytes, name, line, stateText,
// outcomes }, `bytes` the promise of its bytes once it is read, `kind`
// "cob" (translated) or "source" (compiled).
// `outcomes` holds by mode what came of the file: { state, result, reason },
// state being "running", "done", "refused" or "failed"; a mode without one
// is "waiting". A source has one outcome, under COMPILE, whatever the mode;
// it has its `headers` and the shipped file it is matched with (`like`), as
// { file, name, bytes } each, or its `text` when it was edited on the page.
const entries = [];
const lineEntries = new WeakMap();
// Jobs { entry, mode } waiting to be read and sent, in order.
let queue = [];
let reading = 0;
let sent = 0;
let shown = null;
let mode = 'text';

const COMPILE = 'compile';
const modeOf = (entry) => (entry.kind === 'source' ? COMPILE : mode);
const outcomeOf = (entry) => entry.outcomes[modeOf(entry)] ?? { state: 'waiting' };

const baseName = (name) => name.slice(name.lastIndexOf('/') + 1);
const stem = (name) => baseName(name).replace(/\.[^.]*$/, '');
const bosName = (name) => stem(name) + '.bos';
const cobName = (name) => stem(name) + '.cob';

const isCob = (name) => /\.cob$/i.test(name);
const isSource = (name) => /\.bos$/i.test(name);
const folderOf = (name) => name.slice(0, name.lastIndexOf('/') + 1);

// Headers given so far, the latest last: a source given later finds them
// too. Each has a key, by which a worker that has its bytes keeps them.
const headers = [];
let nextKey = 1;

// Files picked or dropped together. Sources are compiled with the headers
// given with them (those of their own folder first), then those given
// before; a .cob of a source's name is its shipped file, which it is
// matched with rather than translated; every other .cob is translated.
function addFiles(files) {
  const sources = files.filter(({ name }) => isSource(name));
  const given = files.filter(({ name }) => !isSource(name) && !isCob(name));
  const shipped = new Map();
  for (const { file, name } of files) {
    if (isCob(name)) shipped.set(stem(name).toLowerCase(), { file, name, bytes: null });
  }
  const cobs = files.filter(({ name }) => isCob(name) &&
    !sources.some((source) => stem(source.name).toLowerCase() === stem(name).toLowerCase()));
  const pool = given.map(({ file, name }) => ({ file, name, bytes: null, key: nextKey++ }));
  const earlier = headers.slice().reverse();
  headers.push(...pool);
  // Every source given with them needs them: they are read before the
  // sources, so that the first source waits for no header.
  if (sources.length > 0 && about.limits) {
    for (const header of pool) {
      header.bytes = readStart(header.file, about.limits.bos);
      // A header that cannot be read fails the sources that include it.
      header.bytes.catch(() => {});
    }
  }
  addEntries([
    // A COB file's headers, for the names of its structured text: the .h
    // files given with it, those of its own folder first.
    ...cobs.map(({ file, name }) => ({
      kind: 'cob', file, name,
      headers: [...pool.filter((h) => folderOf(h.name) === folderOf(name)),
        ...pool.filter((h) => folderOf(h.name) !== folderOf(name)), ...earlier].filter((h) => /\.h$/i.test(h.name)),
    })),
    ...sources.map(({ file, name }) => ({
      kind: 'source', file, name,
      headers: [...pool.filter((h) => folderOf(h.name) === folderOf(name)),
        ...pool.filter((h) => folderOf(h.name) !== folderOf(name)), ...earlier],
      like: shipped.get(stem(name).toLowerCase()) ?? null,
    })),
  ]);
}

function addEntries(list) {
  // For timing the page (web/speed.mjs): from the pick to the last outcome.
  performance.mark('quorvel:picked');
  const rows = document.createDocumentFragment();
  const added = [];
  for (const fields of list) {
    const line = document.createElement('li');
    // The list's own numbers would be clipped by the lines' containment.
    const number = document.createElement('span');
    number.className = 'number';
    number.ariaHidden = 'true';
    number.textContent = `${entries.length + 1}.`;
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = fields.name;
    const stateText = document.createElement('span');
    stateText.className = 'state';
    line.append(number, link, ' ', stateText);
    const entry = { bytes: null, line, stateText, outcomes: {}, generation: 0, ...fields };
    lineEntries.set(line, entry);
    updateLine(entry);
    rows.append(line);
    entries.push(entry);
    added.push(entry);
  }
  $('file-list').append(rows);
  $('files').hidden = entries.length === 0;
  summarize();
  // Several picked: the first is in view, its line in sight in the list.
  if (added.length > 0) {
    show(added[0]);
    inSight(added[0].line);
  }
  for (const entry of added) queue.push({ entry, mode: modeOf(entry), generation: 0 });
  pump();
  return added;
}

// Scrolls the list, and the list alone, to a line out of its sight.
function inSight(line) {
  const list = $('file-list');
  const box = list.getBoundingClientRect();
  const at = line.getBoundingClientRect();
  if (at.top < box.top || at.bottom > box.bottom) list.scrollTop += at.top - box.top;
}

// A refusal names the file at its start, and the line names it already.
function withoutName(reason, name) {
  return reason.startsWith(name + ' ') ? reason.slice(name.length + 1) : reason;
}

function updateLine(entry) {
  const { state, result, reason } = outcomeOf(entry);
  entry.line.dataset.state = state;
  entry.line.classList.toggle('warned', result?.warning === true);
  entry.stateText.textContent = state === 'waiting' ? 'waiting'
    : state === 'running' ? (entry.kind === 'source' ? 'compiling' : 'translating')
    : result && entry.kind === 'source' ? lineStatus(result)
    : state === 'done' ? result.status + (result.warning ? '; ' + about.warning.join('') : '')
    : withoutName(reason, entry.name);
}

// A compilation's status as quorvel-cli's line gives it, without the lines
// of the scripts that differ from the shipped file.
const lineStatus = (result) => result.status.split('\n')[0];

// The count of files done, once a frame however many files finish.
let summaryPending = false;
function summarize() {
  if (summaryPending) return;
  summaryPending = true;
  requestAnimationFrame(() => {
    summaryPending = false;
    const count = (kind, done) => entries.filter((e) => e.kind === kind && (!done || outcomeOf(e).result?.[done])).length;
    const cobs = count('cob');
    const sources = count('source');
    const translated = count('cob', 'bos');
    const compiled = count('source', 'cob');
    $('download-all').disabled = translated + compiled === 0;
    const parts = [];
    if (cobs > 0 || sources === 0) parts.push(`${translated} of ${cobs} files translated`);
    if (sources > 0) parts.push(`${compiled} of ${sources} sources compiled`);
    $('files-summary').textContent = parts.join(', ');
  });
}

// Reads the next files and hands them to the worker, as far ahead as it may.
function pump() {
  // Nothing is read before the core has said how much it takes.
  if (!about.limits) return;
  while (reading < READ_AHEAD && reading + sent < AHEAD && queue.length > 0) {
    const job = queue.shift();
    if (job.entry.outcomes[job.mode] || job.entry.cleared) continue;
    job.entry.outcomes[job.mode] = { state: 'running' };
    if (job.mode === modeOf(job.entry)) changed(job.entry);
    reading++;
    const work = job.mode === COMPILE ? compileJob(job.entry)
      : job.mode === 'structured' ? structuredJob(job.entry) : read(job.entry).then((bytes) => ({ bytes }));
    work.then((message) => {
      reading--;
      if (message.refused) settle(job, { state: 'refused', reason: message.refused });
      else send(job, message);
    }, (error) => {
      reading--;
      settle(job, { state: 'failed', reason: 'cannot read: ' + (error?.message ?? error) });
    });
  }
  if (reading === 0 && sent === 0 && queue.length === 0) performance.mark('quorvel:settled');
}

// The file's first bytes, as many as the core takes and one more, read once
// for every mode.
function read(entry, limit = about.limits.cob) {
  entry.bytes ??= readStart(entry.file, limit);
  entry.file = null;
  return entry.bytes;
}

async function readStart(file, limit) {
  const reader = file.stream().getReader();
  const parts = [];
  let size = 0;
  while (size <= limit) {
    const { done, value } = await reader.read();
    if (done) break;
    parts.push(value);
    size += value.length;
  }
  if (size > limit) reader.cancel();
  if (parts.length === 1 && size <= limit) return parts[0];
  const bytes = new Uint8Array(Math.min(size, limit + 1));
  let at = 0;
  for (const part of parts) {
    bytes.set(part.subarray(0, bytes.length - at), at);
    at += part.length;
  }
  return bytes;
}

// Why a file given as a source cannot be one, before the compiler is asked:
// the compiler would see only stray characters in it.
function notASource(bytes) {
  if (bytes.length === 0) return 'not compiled: the file is empty';
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length >= 4 && [4, 6].includes(view.getUint32(0, true))) {
    return 'not compiled: this is a COB file, not BOS source; Open .COB translates it';
  }
  if (bytes.subarray(0, 65536).includes(0)) return 'not compiled: a binary file, not BOS source text';
  return null;
}

// What the worker needs for a structured text: the file's bytes and the
// headers given with it, by their names without a folder, as #include
// lines name them.
async function structuredJob(entry) {
  const bytes = await read(entry);
  const headers = [];
  for (const header of entry.headers ?? []) header.bytes ??= readStart(header.file, about.limits.bos);
  for (const header of entry.headers ?? []) {
    headers.push({ name: header.name.replace(/^.*\//, ''), key: header.key, bytes: await header.bytes });
  }
  return { bytes, headers };
}

// What the worker needs to compile a source: its bytes, its headers' and
// its shipped file's, and the compile settings of the page.
async function compileJob(entry) {
  const limit = about.limits.bos;
  const bytes = entry.text ?? await read(entry, limit);
  const files = [{ name: entry.name, bytes }];
  entry.sourceFiles = files;
  if (!entry.text) {
    const refusal = notASource(bytes);
    if (refusal) return { refused: refusal };
  }
  // The headers are read together, not one after the other: the first
  // source waits for all of them.
  for (const header of entry.headers) header.bytes ??= readStart(header.file, limit);
  for (const header of entry.headers) {
    files.push({ name: header.name, key: header.key, bytes: await header.bytes });
  }
  const options = compileSettings();
  if (entry.like) {
    entry.like.bytes ??= entry.like.file ? readStart(entry.like.file, about.limits.cob) : null;
    const bytes = await entry.like.bytes;
    if (bytes) options.like = { name: entry.like.name, bytes };
  }
  return { compile: { files, options } };
}

// The dialect and definitions chosen on the page.
function compileSettings() {
  const defines = $('defines').value.split(/[\s,]+/).filter(Boolean).map((d) => d.replace(/^-D/, ''));
  return { dialect: $('dialect').value.trim(), defines };
}

// Text given as a COB file: a source picked with the wrong button, most
// likely. A COB header's first words are small counts, with zero bytes in
// the first eight; text has none, and no control bytes but tabs, line ends
// and form feeds.
function looksLikeSource(bytes) {
  const head = bytes.subarray(0, 256);
  return head.length >= 8 && head.every((c) => c >= 0x20 || [9, 10, 12, 13].includes(c));
}

// A job goes to the worker with the fewest; the jobs read in one task go to
// a worker in one message. A header goes with its bytes to a worker only
// once.
function send(job, message) {
  const id = nextId++;
  if (message.bytes) job.entry.looksLikeSource = looksLikeSource(message.bytes);
  const inView = job.entry === shown && job.mode === modeOf(job.entry);
  const slot = workers.reduce((best, w, i) => (w.sent < workers[best].sent ? i : best), 0);
  const to = workers[slot];
  pending.set(id, { job, slot, onProgress: (progress) => job.entry === shown && job.mode === modeOf(job.entry) &&
    renderProgress(progress.status, progress.percent) });
  sent++;
  to.sent++;
  const once = ({ key, name, bytes }) => {
    if (key === undefined) return { name, bytes };
    if (to.known.has(key)) return { name, key };
    to.known.add(key);
    return { name, key, bytes };
  };
  if (message.headers) message = { ...message, headers: message.headers.map(once) };
  if (message.compile) message = { compile: { ...message.compile, files: message.compile.files.map(once) } };
  // A worker with little in hand gets the jobs of this task at once; one
  // with enough waits a little for more, since each message costs both
  // threads a task.
  if (to.outbox.length === 0) {
    const post = () => {
      to.worker.postMessage({ files: to.outbox });
      to.outbox = [];
    };
    if (to.sent - 1 < SOON || inView) queueMicrotask(post);
    else setTimeout(post, BATCH_TIME);
  }
  to.outbox.push({ id, name: job.entry.name, mode: job.mode, progress: inView, ...message });
}

// Results from the worker.
function finished(results) {
  for (const { id, result, error } of results) {
    const call = pending.get(id);
    if (!call) continue;
    pending.delete(id);
    sent--;
    workers[call.slot].sent--;
    // Compiled with settings changed since: it is compiled again.
    if (call.job.generation !== call.job.entry.generation) continue;
    const word = call.job.mode === COMPILE ? 'not compiled: ' : 'not translated: ';
    settle(call.job, error !== undefined ? { state: 'failed', reason: word + error }
      : result.refused !== undefined ? { state: 'refused', reason: call.job.entry.looksLikeSource
        ? `${call.job.entry.name} is refused: it looks like BOS source, not a COB file; Open .BOS compiles it`
        : result.refused }
      // A source with errors keeps its result: the errors are shown.
      : call.job.mode === COMPILE && !result.cob ? { state: 'refused', result }
      : { state: 'done', result }, false);
  }
  pump();
}

function settle({ entry, mode: jobMode }, outcome, next = true) {
  entry.outcomes[jobMode] = outcome;
  if (jobMode === modeOf(entry)) changed(entry);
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
  const missing = entries.filter((entry) => entry.kind === 'cob' && !entry.outcomes[mode]);
  if (missing.includes(shown)) {
    missing.splice(missing.indexOf(shown), 1);
    missing.unshift(shown);
  }
  queue = [...missing.map((entry) => ({ entry, mode, generation: entry.generation })), ...queue.filter((job) => job.mode === COMPILE)];
  if (shown) render(shown);
  if (queue.length > 0) performance.mark('quorvel:picked');
  pump();
}

// Other compile settings: every source is compiled again, the one in view
// first.
function recompile(only = null) {
  const sources = entries.filter((entry) => entry.kind === 'source' && (!only || entry === only));
  if (sources.includes(shown)) sources.unshift(...sources.splice(sources.indexOf(shown), 1));
  for (const entry of sources) {
    entry.generation++;
    entry.outcomes = {};
    updateLine(entry);
  }
  summarize();
  queue = [...sources.map((entry) => ({ entry, mode: COMPILE, generation: entry.generation })),
    ...queue.filter((job) => !sources.includes(job.entry))];
  if (shown) render(shown);
  if (sources.length > 0) performance.mark('quorvel:picked');
  pump();
}

// --- The view of one file ---------------------------------------------------

// What the core says of itself (quorvel.mjs about()), once it has started.
let about = { title: '', captions: [], warning: [], dialects: [], limits: null };

function buildPanel() {
  const rows = $('info');
  rows.replaceChildren();
  about.captions.forEach((caption, i) => {
    const row = document.createElement('div');
    row.className = i === 0 ? 'row file' : 'row';
    const dt = document.createElement('dt');
    const dd = document.createElement('dd');
    dt.textContent = caption;
    dd.textContent = UNKNOWN;
    row.append(dt, dd);
    rows.append(row);
  });
  $('warning').replaceChildren(...about.warning.map((text) => {
    const p = document.createElement('p');
    p.textContent = text;
    return p;
  }));
  // Under the fixed warning: which script to look at.
  const cause = document.createElement('p');
  cause.id = 'warning-cause';
  cause.className = 'cause';
  $('warning').append(cause);
  document.title = about.title;
  $('title').textContent = about.title;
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
  stopEditing();
  for (const e of entries) e.line.classList.toggle('shown', e === entry);
  // A file brought into view waits for no other.
  const at = queue.findIndex((job) => job.entry === entry && job.mode === modeOf(entry));
  if (at > 0) queue.unshift(...queue.splice(at, 1));
  render(entry);
}

function render(entry) {
  const { state, result, reason } = outcomeOf(entry);
  const source = entry.kind === 'source';
  const values = $('info').querySelectorAll('dd');
  about.captions.forEach((caption, i) => {
    // A source's panel is its compiled file's, once it compiled.
    values[i].textContent = result?.info ? result.info[caption] : i === 0 ? entry.name : UNKNOWN;
  });
  $('warning').hidden = !result?.warning;
  const cause = $('warning-cause');
  if (cause) cause.textContent = result?.cause ?? '';
  $('save').disabled = !result?.bos;
  // A source's view saves the compiled file instead.
  $('save').hidden = source;
  $('copy').disabled = !shownText();
  $('edit').disabled = !shownText() || shownText().length > VIEW_LIMIT;
  renderCob(source ? result?.cob : null, entry);
  renderMessages(source ? result : null);
  const text = $('bos-text');
  const note = $('text-note');
  note.hidden = true;
  if (state === 'running' || state === 'waiting') {
    renderProgress(state === 'running' ? '' : 'waiting', 0);
    text.textContent = source && entry.sourceFiles ? latin1(entry.sourceFiles[0].bytes) : '';
    return;
  }
  renderProgress(result ? lineStatus(result) : reason, result ? 100 : 0);
  if (source) return renderSource(entry);
  if (!result) {
    text.textContent = '';
    return;
  }
  const bos = result.bos;
  text.textContent = latin1(bos.length > VIEW_LIMIT ? bos.subarray(0, VIEW_LIMIT) : bos);
  note.hidden = bos.length <= VIEW_LIMIT;
  note.textContent = `The text is ${bos.length.toLocaleString('en')} bytes long; this view shows its first ` +
    `${VIEW_LIMIT.toLocaleString('en')}. "Save as .BOS" and "Copy" take all of it.`;
}

// "Save as .COB": a link that downloads the compiled file, there only while
// a source that compiled is in view.
// The view is drawn again as other files finish: the same file keeps its
// link, so that a click just before cannot lose its download.
let cobUrl = null;
let cobShown = null;
function renderCob(cob, entry) {
  const link = $('save-cob');
  link.hidden = entry?.kind !== 'source';
  if (cob && cob === cobShown) return;
  if (cobUrl) URL.revokeObjectURL(cobUrl);
  cobUrl = null;
  cobShown = cob ?? null;
  if (cob) {
    cobUrl = URL.createObjectURL(new Blob([cob], { type: 'application/octet-stream' }));
    link.href = cobUrl;
    link.download = cobName(entry.name);
    link.removeAttribute('aria-disabled');
  } else {
    link.removeAttribute('href');
    link.removeAttribute('download');
    link.setAttribute('aria-disabled', 'true');
  }
}

// The messages listed at most: a source can have a warning on each of a
// million lines.
const MESSAGE_LIMIT = 1000;

// A place in a message: "FILE:LINE:" or "FILE:LINE:COLUMN:" at its start.
const PLACE = /^(.+?):(\d+):(?:(\d+):)? /;

// The compiler's errors and warnings as quorvel-cli prints them, then the
// lines of the scripts that differ from the shipped file, each linked to
// its line in the view.
function renderMessages(result) {
  const list = $('messages');
  const lines = result ? [...result.diagnostics.map((d) => ({ text: d.text, severity: d.severity })),
    ...result.status.split('\n').slice(1).map((text) => ({ text, severity: 'note' }))] : [];
  list.hidden = lines.length === 0;
  const items = document.createDocumentFragment();
  items.append(...lines.slice(0, MESSAGE_LIMIT).map(({ text, severity }) => {
    const item = document.createElement('li');
    item.className = `message-${severity}`;
    const place = text.match(PLACE);
    if (place) {
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = text;
      link.dataset.file = place[1];
      link.dataset.line = place[2];
      item.append(link);
    } else {
      item.textContent = text;
    }
    return item;
  }));
  if (lines.length > MESSAGE_LIMIT) {
    const more = document.createElement('li');
    more.className = 'message-note';
    more.textContent = `and ${(lines.length - MESSAGE_LIMIT).toLocaleString('en')} more`;
    items.append(more);
  }
  list.replaceChildren(items);
}

// The file a message names among a source's files: by its path, else by its
// name, as the compiler found it.
function fileNamed(entry, name) {
  const files = entry.sourceFiles ?? [];
  const base = baseName(name);
  return files.find((f) => f.name === name) ?? files.find((f) => baseName(f.name) === base) ??
    files.find((f) => baseName(f.name).toLowerCase() === base.toLowerCase()) ?? null;
}

// The source in view, or the file and line of the message chosen, that
// line marked and scrolled to.
function renderSource(entry) {
  const text = $('bos-text');
  const note = $('text-note');
  const place = entry.place;
  const file = (place && fileNamed(entry, place.file)) ?? entry.sourceFiles?.[0];
  if (!file) {
    text.textContent = '';
    return;
  }
  const content = latin1(file.bytes.length > VIEW_LIMIT ? file.bytes.subarray(0, VIEW_LIMIT) : file.bytes);
  if (file !== entry.sourceFiles[0]) {
    note.hidden = false;
    note.textContent = `${file.name}, included by ${entry.name}`;
  }
  if (!place) {
    text.textContent = content;
    return;
  }
  // Lines end in LF, CR LF or CR, as the compiler counts them.
  const ends = /\r\n|\r|\n/g;
  let start = 0;
  for (let line = 1; line < place.line; ++line) {
    if (!ends.exec(content)) break;
    start = ends.lastIndex;
  }
  ends.lastIndex = start;
  const end = ends.exec(content)?.index ?? content.length;
  const mark = document.createElement('mark');
  mark.textContent = content.slice(start, end);
  text.replaceChildren(content.slice(0, start), mark, content.slice(end));
  mark.scrollIntoView({ block: 'center' });
}

// --- Editing: the text in view changed and compiled back ----------------------

function startEditing() {
  const text = shownText();
  if (!text) return;
  const area = $('bos-edit');
  area.value = latin1(text);
  area.hidden = false;
  $('bos-text').hidden = true;
  $('edit').setAttribute('aria-pressed', 'true');
  $('compile').hidden = false;
  area.focus();
}

function stopEditing() {
  $('bos-edit').hidden = true;
  $('bos-text').hidden = false;
  $('edit').setAttribute('aria-pressed', 'false');
  $('compile').hidden = true;
}

// Compiles the text being edited: a translated file's text becomes a source
// of its name, matched with the file it came from; a source is compiled
// again with its new text. Either is then in view.
function compileEdited() {
  if (!shown) return;
  const bytes = textBytes($('bos-edit').value);
  let entry = shown;
  if (entry.kind === 'cob') {
    const from = entry;
    entry = from.edited && !from.edited.cleared ? from.edited : null;
    if (!entry) {
      [entry] = addEntries([{ kind: 'source', name: bosName(from.name), text: bytes, headers: [],
        like: { name: baseName(from.name), bytes: from.bytes } }]);
      from.edited = entry;
      show(entry);
      return;
    }
  }
  entry.text = bytes;
  entry.place = null;
  recompile(entry);
  show(entry);
}

// A text as bytes, one a character: the text came from Latin-1 bytes.
// A character beyond goes as UTF-8.
function textBytes(text) {
  if (!/[^\u0000-\u00ff]/.test(text)) return Uint8Array.from(text, (c) => c.charCodeAt(0));
  return new TextEncoder().encode(text);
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

// The text shown, of the file in view, in the mode chosen; of a source,
// the source.
const shownText = () => (shown?.kind === 'source' ? shown.sourceFiles?.[0].bytes ?? null
  : (shown && outcomeOf(shown).result?.bos) ?? null);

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

// Every text done in the mode chosen, and every file compiled. Two files
// of one name (from different folders) get " (2)", " (3)" ... in the
// archive.
function downloadAll() {
  const files = {};
  let texts = 0;
  let cobs = 0;
  for (const entry of entries) {
    const { result } = outcomeOf(entry);
    const bytes = entry.kind === 'source' ? result?.cob : result?.bos;
    if (!bytes) continue;
    const path = folderOf(entry.name);
    const base = entry.kind === 'source' ? cobName(entry.name) : bosName(entry.name);
    let name = path + base;
    for (let n = 2; name in files; ++n) name = path + base.replace(/(\.[^.]*)$/, ` (${n})$1`);
    files[name] = [bytes, { level: 6 }];
    if (entry.kind === 'source') cobs++;
    else texts++;
  }
  const zipName = cobs === 0 ? 'quorvel-bos.zip' : texts === 0 ? 'quorvel-cob.zip' : 'quorvel.zip';
  download(new Blob([zipSync(files)], { type: 'application/zip' }), zipName);
}

// --- Picking and dropping ---------------------------------------------------

// What a folder gives: its COB files, sources and headers.
const wanted = (name) => isCob(name) || isSource(name) || /\.h$/i.test(name);

// What a picker gives: every file picked by name; of a folder, the files
// wanted.
function fromInput(input, folder) {
  const files = [...input.files]
    .filter((file) => !folder || wanted(file.name))
    .map((file) => ({ file, name: file.webkitRelativePath || file.name }));
  input.value = '';
  if (folder) files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return files;
}

// A dropped folder is searched with its subfolders for the files wanted.
async function fromEntry(entry, files) {
  if (entry.isFile) {
    if (wanted(entry.name)) {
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
  $('bos-files').addEventListener('change', (event) => addFiles(fromInput(event.target, false)));
  $('edit').addEventListener('click', () => ($('bos-edit').hidden ? startEditing() : stopEditing()));
  $('compile').addEventListener('click', compileEdited);
  $('dialect').addEventListener('change', () => recompile());
  $('defines').addEventListener('change', () => recompile());
  $('messages').addEventListener('click', (event) => {
    const link = event.target.closest('a');
    if (!link || !shown) return;
    event.preventDefault();
    shown.place = { file: link.dataset.file, line: Number(link.dataset.line) };
    stopEditing();
    renderSource(shown);
  });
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
    headers.length = 0;
    for (const w of workers) {
      w.worker.postMessage({ forget: true });
      w.known.clear();
    }
    stopEditing();
    renderCob(null, null);
    renderMessages(null);
    $('save').hidden = false;
    $('edit').disabled = true;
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
  wire();
  try {
    await startWorkers();
    about = await ask({ texts: true });
    buildPanel();
    $('dialect-presets').replaceChildren(...about.dialects.map((name) => new Option(name)));
    pump();
    for (const { worker } of workers) worker.postMessage({ warmUp: true });
    document.body.dataset.ready = 'true';
  } catch (error) {
    $('status').textContent = 'The translator could not start: ' + error.message;
  }
}

start();
