import { h, clear, notice, utc, count, confirmStep } from '../dom.js';
import { get, put, GAMES } from '../api.js';

function toInputValue(ms) {
  return new Date(ms).toISOString().slice(0, 19);
}

// Built again after a move, so the counts shown are the ones now stored.
export async function periodPage(root, _args, said) {
  const [current, boards] = await Promise.all([get('/v1/tree/ServerTime'),
    Promise.all(GAMES.map((g) => get(`/v1/admin/boards/${g}?limit=1000`)))]);
  const now = toInputValue(Date.now());
  const when = h('input', { id: 'period-start', type: 'datetime-local', step: '1', required: true,
    value: now, max: now, 'aria-describedby': 'period-help period-error' });
  const error = h('p', { id: 'period-error', class: 'field-error', 'aria-live': 'polite' });
  const out = h('div', { class: 'form-message' });
  if (said) out.append(said);
  const confirmBox = h('div', { class: 'confirm', id: 'period-confirm-box', hidden: true });
  const moveButton = h('button', { type: 'submit', id: 'period-move' }, 'Move the period');

  const startMs = () => Date.parse(`${when.value}Z`);
  const refuse = (text) => {
    when.setAttribute('aria-invalid', 'true');
    error.append(text);
    when.focus();
  };
  const move = async (ms) => {
    try {
      const reply = await put('/v1/admin/period', { startMs: ms });
      clear(root);
      await periodPage(root, _args, notice('ok',
        `The period now starts at ${utc(reply.ServerTime)}; ${count(reply.archived, 'entry', 'entries')} archived.`));
      root.querySelector('#period-move')?.focus();
    } catch (e) {
      if (e.field === 'startMs') refuse(e.message.replace(/^startMs: /, ''));
      else out.append(notice('error', e.message));
    }
  };
  const form = h('form', { class: 'card', onsubmit: (event) => {
    event.preventDefault();
    clear(out); clear(error);
    when.removeAttribute('aria-invalid');
    const ms = startMs();
    if (!Number.isFinite(ms) || ms < 0) return refuse('Give a start date and time.');
    if (ms > Date.now()) return refuse('The new period cannot start later than now.');
    const older = boards.reduce((n, board) => n + board.entries.filter((e) => e.timeStamp < ms).length, 0);
    const verb = older === 1 ? 'moves' : 'move';
    confirmStep(confirmBox,
      `Start the weekly period at ${utc(ms)}? ${count(older, 'weekly entry', 'weekly entries')} older than that ${verb} to the archive.`,
      'Yes, move it', () => move(ms), moveButton);
  } },
  h('h2', {}, 'Move the period'),
  h('label', { for: 'period-start' }, 'New start (UTC)'),
  when, error,
  h('p', { id: 'period-help', class: 'help' },
    'Weekly entries older than the new start move to the archive, as at a scheduled period start. It cannot start later than now.'),
  moveButton, confirmBox, out);

  root.append(
    h('section', { class: 'card' },
      h('h2', {}, 'Current period'),
      h('p', {}, 'Started ', h('strong', { id: 'period-current' }, utc(current)), '.'),
      h('ul', { class: 'inline', id: 'period-counts' }, GAMES.map((g, i) => h('li', {}, h('a', { href: `#boards/${g}` }, g),
        `: ${count(boards[i].entries.length, 'weekly entry', 'weekly entries')}`)))),
    form);
}
