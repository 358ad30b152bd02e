import { mount } from 'svelte';
import App from './App.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('missing #app');
mount(App, { target });
document.getElementById('splash')?.classList.add('gone');
document.documentElement.dataset.booted = 'true';
