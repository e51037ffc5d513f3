// Builds elements from data, never from markup: text goes in as text, so nothing a player typed
// (a display name) can become part of the page.
export function h(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
    else if (name === 'class') node.className = value;
    else if (name === 'dataset') Object.assign(node.dataset, value);
    else if (value === true) node.setAttribute(name, '');
    else node.setAttribute(name, String(value));
  }
  append(node, children);
  return node;
}

export function append(node, children) {
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

export function clear(node) {
  while (node.firstChild) node.firstChild.remove();
  return node;
}

// A page with unsaved edits sets `guard` (true: something would be lost); the router asks
// before it leaves such a page and clears it on every page it shows.
export const leaving = { guard: null };

const SVG = 'http://www.w3.org/2000/svg';
export function s(tag, attrs = {}, ...children) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (value !== undefined && value !== null) node.setAttribute(name, String(value));
  }
  for (const child of children.flat(Infinity)) {
    if (child !== undefined && child !== null && child !== false) {
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
  }
  return node;
}

// Times are shown in UTC, as the server counts periods and days.
export function utc(ms) {
  if (ms === null || ms === undefined) return '—';
  return new Date(ms).toISOString().replace('T', ' ').replace(/\.\d+Z$/, ' UTC');
}

export function utcDay(ms) {
  return new Date(ms).toISOString().slice(0, 10);
}

export function table(caption, headers, rows, emptyText = 'None.') {
  if (rows.length === 0) return h('p', { class: 'empty' }, emptyText);
  return h('div', { class: 'scroll' },
    h('table', {},
      caption ? h('caption', {}, caption) : null,
      h('thead', {}, h('tr', {}, headers.map((x) => h('th', { scope: 'col' }, x)))),
      h('tbody', {}, rows.map((r) => h('tr', {}, r.map((c) => h('td', {}, c)))))));
}

// A status line that screen readers announce.
export function notice(kind, text) {
  return h('p', { class: `notice ${kind}`, role: kind === 'error' ? 'alert' : 'status' }, text);
}

// "1 entry", "2 entries": the count with the word that fits it.
export function count(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

// Asks before an action that changes something: the question in `box`, focus on Cancel (so a
// second Enter does not act), Escape cancels. `back` gets the focus again when it is left.
export function confirmStep(box, question, yesLabel, onYes, back) {
  const close = () => { box.hidden = true; clear(box); if (back) back.focus(); };
  const cancel = h('button', { type: 'button', class: 'quiet', id: `${box.id || 'confirm'}-cancel` }, 'Cancel');
  const yes = h('button', { type: 'button', id: `${box.id || 'confirm'}-yes` }, yesLabel);
  cancel.addEventListener('click', close);
  yes.addEventListener('click', () => { box.hidden = true; clear(box); onYes(); });
  box.onkeydown = (event) => {
    if (event.key === 'Escape') { event.preventDefault(); event.stopPropagation(); close(); }
  };
  clear(box).append(h('p', {}, question), h('div', { class: 'row' }, yes, cancel));
  box.hidden = false;
  box.setAttribute('role', 'alertdialog');
  box.setAttribute('aria-label', 'Confirm');
  cancel.focus();
}
