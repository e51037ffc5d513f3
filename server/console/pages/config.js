import { h, clear, notice, utc, leaving } from '../dom.js';
import { get, put } from '../api.js';

// The six tables, in the order an operator thinks of them.
const KEYS = ['RunGameConfig98', 'StackGameConfigNew', 'FutureTwistConfigNew', 'EggPriceConfig', 'EggUnlockConfig', 'DefaultConfig'];
const TITLES = {
  RunGameConfig98: 'Run', StackGameConfigNew: 'StackJump', FutureTwistConfigNew: 'FutureTwist',
  EggPriceConfig: 'Egg prices', EggUnlockConfig: 'Egg hatch times', DefaultConfig: 'Defaults',
};

// Field names as the server's checks name them: "BaseSpeed", "Values[2].ObstacleSetMax".
function idFor(key, field) {
  return `f-${key}-${field.replace(/[^A-Za-z0-9]/g, '-')}`;
}

function fieldInput(key, field, value, fields) {
  const input = h('input', { id: idFor(key, field), type: 'text', inputmode: 'decimal', value: JSON.stringify(value),
    'aria-describedby': `${idFor(key, field)}-error`, dataset: { field } });
  const error = h('span', { id: `${idFor(key, field)}-error`, class: 'field-error', 'aria-live': 'polite' });
  fields.set(field, { input, error, original: value });
  return { input, error };
}

// What was typed: a number when it reads as one, else the text, so the server names the fault.
function typed(text) {
  const t = text.trim();
  if (/^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t)) return Number(t);
  if (t === 'true' || t === 'false') return t === 'true';
  try { return JSON.parse(t); } catch { return t; }
}

function buildTable(key, table, fields) {
  const parts = [];
  const top = Object.entries(table).filter(([name]) => name !== 'Values');
  if (top.length > 0) {
    parts.push(h('div', { class: 'fields' }, top.map(([name, value]) => {
      const { input, error } = fieldInput(key, name, value, fields);
      return h('div', { class: 'field' }, h('label', { for: input.id }, breakable(name)), input, error);
    })));
  }
  if (Array.isArray(table.Values) && table.Values.length > 0) {
    const columns = Object.keys(table.Values[0]);
    parts.push(h('div', { class: 'scroll' }, h('table', { class: 'grid' },
      h('caption', {}, 'Values, one row per level'),
      h('thead', {}, h('tr', {}, h('th', { scope: 'col' }, 'Row'), columns.map((c) => h('th', { scope: 'col' }, breakable(c))))),
      h('tbody', {}, table.Values.map((row, i) => h('tr', {},
        h('th', { scope: 'row' }, String(i)),
        columns.map((c) => {
          const field = `Values[${i}].${c}`;
          const { input, error } = fieldInput(key, field, row[c], fields);
          input.setAttribute('aria-label', `Row ${i} ${c}`);
          return h('td', {}, input, error);
        })))))));
  }
  return parts;
}

// Long field names may wrap where a word starts: StackSpawn|Cooldown|In|Mili|Seconds|Max.
function breakable(name) {
  return name.split(/(?=[A-Z][a-z])/).flatMap((part, i) => (i === 0 ? [part] : [h('wbr'), part]));
}

function collect(table, fields) {
  const out = structuredClone(table);
  for (const [field, { input }] of fields) {
    const m = /^Values\[(\d+)\]\.(.+)$/.exec(field);
    if (m) out.Values[Number(m[1])][m[2]] = typed(input.value);
    else out[field] = typed(input.value);
  }
  return out;
}

function changes(fields) {
  const list = [];
  for (const [field, { input, original }] of fields) {
    const now = typed(input.value);
    if (JSON.stringify(now) !== JSON.stringify(original)) list.push([field, original, now]);
  }
  return list;
}

// Fields marked with the server's message; false when the refusal names no field shown here.
function markField(key, fields, e) {
  const target = e.field && fields.get(e.field);
  if (!target) return false;
  target.input.setAttribute('aria-invalid', 'true');
  target.error.append(e.message.replace(`${key}: ${e.field}: `, ''));
  target.input.focus();
  return true;
}

function editor(key, text, onUploaded) {
  const table = JSON.parse(text);
  const fields = new Map();
  const preview = h('div', { class: 'preview', id: `preview-out-${key}`, 'aria-live': 'polite', tabindex: '-1' });
  const out = h('div', { class: 'form-message' });
  // Active only once a preview of what is in the fields now passed the server's check.
  const upload = h('button', { type: 'button', id: `upload-${key}`, disabled: true }, 'Upload');
  const reset = () => {
    for (const { input, error } of fields.values()) { clear(error); input.removeAttribute('aria-invalid'); }
    clear(out);
  };
  upload.addEventListener('click', async () => {
    reset();
    upload.disabled = true;
    try {
      await put(`/v1/admin/config/${key}`, collect(table, fields));
      await onUploaded(notice('ok', `${key} uploaded: the game gets it at its next configuration fetch.`));
    } catch (e) {
      if (!markField(key, fields, e)) out.append(notice('error', e.message));
    }
  });
  const form = h('form', { class: 'card', id: `table-${key}`,
    oninput: () => {
      if (!upload.disabled) { upload.disabled = true; clear(preview).append(h('p', { class: 'empty' }, 'Changed since the preview: preview again.')); }
    },
    onsubmit: async (event) => {
      event.preventDefault();
      reset();
      clear(preview);
      upload.disabled = true;
      const list = changes(fields);
      const show = () => preview.scrollIntoView({ block: 'nearest' });
      if (list.length === 0) {
        preview.append(h('p', { class: 'empty' }, 'Nothing changed.'));
        return show();
      }
      const what = [h('h3', {}, 'What changes'), h('ul', { class: 'changes' }, list.map(([field, from, to]) =>
        h('li', {}, h('code', {}, field), ': ', h('del', {}, JSON.stringify(from)), ' → ', h('ins', {}, JSON.stringify(to)))))];
      try {
        await put(`/v1/admin/config/${key}?check=1`, collect(table, fields));
        preview.append(...what, notice('ok', 'The server’s check passed: upload to make it live.'));
        upload.disabled = false;
        show();
        upload.focus();
      } catch (e) {
        const marked = markField(key, fields, e);
        preview.append(...what, notice('error', marked ? `Not accepted: ${e.field} — see the message by the field.` : e.message));
        if (!marked) show();
      }
    } },
  h('h2', {}, `${TITLES[key]} `, h('code', { class: 'key' }, key)),
  buildTable(key, table, fields),
  h('div', { class: 'row' }, h('button', { type: 'submit', id: `preview-${key}` }, 'Preview changes'), upload),
  preview, out);
  form.unsaved = () => changes(fields).length > 0;
  return form;
}

export async function configPage(root, [key = KEYS[0]]) {
  if (!KEYS.includes(key)) key = KEYS[0];
  root.append(h('ul', { class: 'tabs' }, KEYS.map((k) =>
    h('li', {}, h('a', { href: `#config/${k}`, 'aria-current': k === key ? 'page' : null }, TITLES[k])))));
  const holder = h('div', {});
  root.append(holder);
  let form = null;
  leaving.guard = () => form !== null && form.unsaved();
  // Read again after an upload, so the page shows what is now stored and when.
  const load = async (said) => {
    const config = await get('/v1/admin/config');
    const updated = config.updatedMs ? utc(config.updatedMs) : 'never';
    form = editor(key, config.values[key], load);
    clear(holder).append(h('p', { class: 'help', id: 'config-updated' }, `Last upload of any table: ${updated}.`), form);
    if (said) form.append(said);
  };
  await load();
}
