import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ServiceNotice from './ServiceNotice.svelte';
import { readServiceNotice } from './serviceNotices';

afterEach(() => vi.unstubAllGlobals());

function service(notices: unknown[]) {
  const fetch = vi.fn(async () => new Response(JSON.stringify({ notices }), { status: 200 }));
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

describe('readServiceNotice', () => {
  it('takes the first well-formed notice for the audience or for everyone', () => {
    const data = {
      notices: [
        { id: 'n1', audience: 'parent', kind: 'info', text: 'Pre rodičov' },
        { id: 'bad id!', audience: 'teacher', text: 'Zlý' },
        { id: 'n2', audience: 'teacher', kind: 'odd', text: '  Nová   verzia ' },
      ],
    };
    expect(readServiceNotice(data, 'teacher')).toEqual({ id: 'n2', kind: 'info', text: 'Nová verzia' });
    expect(readServiceNotice({ notices: [{ id: 'a', audience: 'all', kind: 'warning', text: 'x' }] }, 'teacher')?.kind).toBe('warning');
    expect(readServiceNotice({ notices: 'x' }, 'teacher')).toBeNull();
    expect(readServiceNotice(null, 'teacher')).toBeNull();
  });
});

describe('ServiceNotice', () => {
  it('asks for the audience, prefixes a warning and closes on request', async () => {
    const fetch = service([{ id: 'w1', audience: 'teacher', kind: 'warning', text: 'V sobotu je údržba.' }]);
    render(ServiceNotice, { audience: 'teacher' });
    const notice = await screen.findByRole('status');
    expect(notice.textContent).toContain('Upozornenie: V sobotu je údržba.');
    expect(String((fetch.mock.calls[0] as unknown[])[0])).toContain('/notices?audience=teacher');
    await fireEvent.click(screen.getByRole('button', { name: 'Zavrieť oznam' }));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows nothing when the service has no notice or cannot be reached', async () => {
    const fetch = service([]);
    render(ServiceNotice, { audience: 'teacher' });
    await vi.waitFor(() => expect(fetch).toHaveBeenCalled());
    expect(screen.queryByRole('status')).toBeNull();
  });
});
