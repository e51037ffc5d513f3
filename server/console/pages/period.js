import { h, clear, notice, utc } from '../dom.js';
import { get, put, GAMES } from '../api.js';

function toInputValue(ms) {
  return new Date(ms).toISOString().slice(0, 19);
}

export async function periodPage(root) {
  const current = await get('/v1/tree/ServerTime');
  const counts = await Promise.all(GAMES.map((g) => get(`/v1/admin/boards/${g}?limit=1000`)));
  const when = h('input', { id: 'period-start', type: 'datetime-local', step: '1', required: true,
    value: toInputValue(Date.now()), 'aria-describedby': 'period-help' });
  const out = h('div', { class: 'form-message' });
  const confirmBox = h('div', { class: 'confirm', hidden: true });
  const moveButton = h('button', { type: 'submit', id: 'period-move' }, 'Move the period');

  const startMs = () => Date.parse(`${when.value}Z`);
  const form = h('form', { class: 'card', onsubmit: (event) => {
    event.preventDefault();
    clear(out);
    const ms = startMs();
    if (!Number.isFinite(ms) || ms < 0) {
      out.append(notice('error', 'Give a start date and time.'));
      return;
    }
    const entries = counts.reduce((n, board) => n + board.entries.filter((e) => e.timeStamp < ms).length, 0);
    clear(confirmBox).append(
      h('p', {}, `Start the weekly period at ${utc(ms)}? ${entries} weekly ${entries === 1 ? 'entry' : 'entries'} older than that move to the archive.`),
      h('button', { type: 'button', id: 'period-confirm', onclick: async () => {
        confirmBox.hidden = true;
        try {
          const reply = await put('/v1/admin/period', { startMs: ms });
          clear(current_).append(utc(reply.ServerTime));
          out.append(notice('ok', `The period now starts at ${utc(reply.ServerTime)}; ${reply.archived} ${reply.archived === 1 ? 'entry' : 'entries'} archived.`));
          moveButton.focus();
        } catch (e) {
          out.append(notice('error', e.message));
        }
      } }, 'Yes, move it'),
      ' ',
      h('button', { type: 'button', class: 'quiet', onclick: () => { confirmBox.hidden = true; moveButton.focus(); } }, 'Cancel'));
    confirmBox.hidden = false;
    confirmBox.querySelector('button').focus();
  } },
  h('h2', {}, 'Move the period'),
  h('label', { for: 'period-start' }, 'New start (UTC)'),
  when,
  h('p', { id: 'period-help', class: 'help' }, 'Weekly entries older than the new start move to the archive, as at a scheduled period start.'),
  moveButton, confirmBox, out);

  const current_ = h('strong', { id: 'period-current' }, utc(current));
  root.append(
    h('section', { class: 'card' },
      h('h2', {}, 'Current period'),
      h('p', {}, 'Started ', current_, '.'),
      h('ul', { class: 'inline' }, GAMES.map((g, i) => h('li', {}, h('a', { href: `#boards/${g}` }, g), `: ${counts[i].entries.length} weekly entries`)))),
    form);
}
