window.__lumorBoot = true;
