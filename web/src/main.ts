import { mount } from 'svelte';
import App from './App.svelte';
import { appState } from './lib/app/store.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('missing #app');
mount(App, { target });
// The splash stays until storage is open and the first screen can show.
void appState.init().finally(() => {
  document.getElementById('splash')?.classList.add('gone');
  document.documentElement.dataset.booted = 'true';
});
