import { h, clear, notice } from '../dom.js';
import { post } from '../api.js';

export async function pushPage(root, [device = '']) {
  const toAll = h('input', { type: 'radio', name: 'to', id: 'to-all', value: 'all', checked: !device });
  const toOne = h('input', { type: 'radio', name: 'to', id: 'to-one', value: 'one', checked: !!device });
  const token = h('input', { id: 'push-token', type: 'text', value: device, autocomplete: 'off', spellcheck: 'false' });
  const title = h('input', { id: 'push-title', type: 'text', maxlength: '200' });
  const body = h('textarea', { id: 'push-body', rows: '3', maxlength: '1000' });
  const out = h('div', { class: 'form-message', id: 'push-result' });
  const syncToken = () => { token.disabled = toAll.checked; };
  toAll.addEventListener('change', syncToken);
  toOne.addEventListener('change', syncToken);
  syncToken();
  root.append(h('form', { class: 'card', id: 'push-form', onsubmit: async (event) => {
    event.preventDefault();
    clear(out);
    const to = toAll.checked ? 'all' : token.value.trim();
    if (!to) {
      out.append(notice('error', 'Give the device’s token, or send to all.'));
      token.focus();
      return;
    }
    const data = {};
    if (title.value) data.title = title.value;
    if (body.value) data.body = body.value;
    try {
      const reply = await post('/v1/admin/push', { to, type: 'send_event', data });
      out.append(notice('ok', `Delivered to ${reply.sent} ${reply.sent === 1 ? 'device' : 'devices'} (message ${reply.messageId}).`));
    } catch (e) {
      out.append(notice('error', e.message));
    }
  } },
  h('fieldset', {}, h('legend', {}, 'Send to'),
    h('div', { class: 'choice' }, toAll, h('label', { for: 'to-all' }, 'Every device')),
    h('div', { class: 'choice' }, toOne, h('label', { for: 'to-one' }, 'One device'))),
  h('label', { for: 'push-token' }, 'Device token'), token,
  h('label', { for: 'push-title' }, 'Title'), title,
  h('label', { for: 'push-body' }, 'Message'), body,
  h('button', { type: 'submit' }, 'Send'), out));
}
