// The game's save folder in the browser: IndexedDB behind /porukane/save,
// read back before the game starts and stored again after each write.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/porukane/save';
  var neverPlayed = false;
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('porukane-save-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('porukane: the saves kept in this browser cannot be read: ' + error);
    var contents = FS.readdir(folder).filter(function (name) { return name !== '.' && name !== '..'; });
    neverPlayed = !error && contents.length === 0;
    removeRunDependency('porukane-save-folder');
  });
  // A browser that never played starts with the game's own settings (sound
  // at volume 80), as a new copy does. The packed data is all there by now.
  addOnPreMain(function () {
    if (!neverPlayed) return;
    try {
      FS.writeFile(folder + '/config.ini', FS.readFile('/porukane/default-config.ini'));
    } catch (e) {
      console.warn('porukane: no starting settings: ' + e);
    }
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
