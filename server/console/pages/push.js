import { h, clear, notice, count, confirmStep } from '../dom.js';
import { post } from '../api.js';

export async function pushPage(root, [device = '']) {
  const toAll = h('input', { type: 'radio', name: 'to', id: 'to-all', value: 'all', checked: !device });
  const toOne = h('input', { type: 'radio', name: 'to', id: 'to-one', value: 'one', checked: !!device });
  const token = h('input', { id: 'push-token', type: 'text', value: device, autocomplete: 'off', spellcheck: 'false' });
  const title = h('input', { id: 'push-title', type: 'text', maxlength: '200', 'aria-describedby': 'push-text-error' });
  const body = h('textarea', { id: 'push-body', rows: '3', maxlength: '1000', 'aria-describedby': 'push-text-error' });
  const textError = h('p', { id: 'push-text-error', class: 'field-error', 'aria-live': 'polite' });
  const out = h('div', { class: 'form-message', id: 'push-result' });
  const confirmBox = h('div', { class: 'confirm', id: 'push-confirm', hidden: true });
  const sendButton = h('button', { type: 'submit' }, 'Send');
  const syncToken = () => { token.disabled = toAll.checked; };
  toAll.addEventListener('change', syncToken);
  toOne.addEventListener('change', syncToken);
  syncToken();

  const send = async (to, data) => {
    try {
      const reply = await post('/v1/admin/push', { to, type: 'send_event', data });
      out.append(notice('ok', `Delivered to ${count(reply.sent, 'device', 'devices')} (message ${reply.messageId}).`));
      // Cleared, so a second click cannot send it again.
      title.value = '';
      body.value = '';
      title.focus();
    } catch (e) {
      out.append(notice('error', e.message));
    }
  };
  root.append(h('form', { class: 'card', id: 'push-form', onsubmit: (event) => {
    event.preventDefault();
    clear(out); clear(textError);
    const to = toAll.checked ? 'all' : token.value.trim();
    if (!to) {
      out.append(notice('error', 'Give the device’s token, or send to all.'));
      token.focus();
      return;
    }
    const data = {};
    if (title.value.trim()) data.title = title.value;
    if (body.value.trim()) data.body = body.value;
    if (!data.title && !data.body) {
      textError.append('Write a title or a message: a blank notice is not sent.');
      title.focus();
      return;
    }
    if (to === 'all') {
      // The server does not count the devices beforehand; the reply says how many got it.
      confirmStep(confirmBox, `Send “${data.title || data.body}” to every registered device?`, 'Yes, send to all',
        () => send(to, data), sendButton);
    } else {
      send(to, data);
    }
  } },
  h('fieldset', {}, h('legend', {}, 'Send to'),
    h('div', { class: 'choice' }, toAll, h('label', { for: 'to-all' }, 'Every device')),
    h('div', { class: 'choice' }, toOne, h('label', { for: 'to-one' }, 'One device'))),
  h('label', { for: 'push-token' }, 'Device token'), token,
  h('label', { for: 'push-title' }, 'Title'), title,
  h('label', { for: 'push-body' }, 'Message'), body, textError,
  sendButton, confirmBox, out));
}
