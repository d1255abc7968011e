// The game's save folder in the browser: IndexedDB behind /porukane/save,
// read back before the game starts and stored again after each write.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/porukane/save';
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('porukane-save-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('porukane: the saves kept in this browser cannot be read: ' + error);
    removeRunDependency('porukane-save-folder');
  });
});

// Writes come in bursts (a save writes its slot, then the settings): one
// store of the folder after the burst, and never two at once.
(function () {
  var storing = false, again = false;
  function store() {
    if (storing) { again = true; return; }
    storing = true;
    FS.syncfs(false, function (error) {
      storing = false;
      if (error) console.warn('porukane: the save could not be stored in this browser: ' + error);
      if (again) { again = false; store(); }
      else if (Module.porukaneFilesStored) Module.porukaneFilesStored();
    });
  }
  Module.porukaneFilesWritten = function () { setTimeout(store, 0); };
})();
