// The first script of the page: ends the app, so the process's lifetime is its start-up.
window.__LUMOR_HOST__.invoke('update_close_now');
