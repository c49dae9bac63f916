// Names the page's script shares with scripts it is not minified with, for the closure compiler
// (the web build passes this file as its externs): properties named here keep their names.
// - set by index.html on Module, and by the page's error handler:
//   canvas, print, printErr, onAbort;
// - the web-game advert placement API (window.adConfig, window.adBreak), its options, callbacks
//   and the info its callbacks get;
// - the page-side state of the sound output (Module.plorvaneAudio), its ring, and the messages
//   to and from the audio worklet, whose module is made from the ring's own text (so the ring
//   must keep its names in the page's script too), and which tests read.
/** @const */
var PlorvanePageNames = {};
PlorvanePageNames.canvas;
PlorvanePageNames.print;
PlorvanePageNames.printErr;
PlorvanePageNames.onAbort;
PlorvanePageNames.adConfig;
PlorvanePageNames.adBreak;
PlorvanePageNames.preloadAdBreaks;
PlorvanePageNames.sound;
PlorvanePageNames.onReady;
PlorvanePageNames.type;
PlorvanePageNames.name;
PlorvanePageNames.beforeAd;
PlorvanePageNames.afterAd;
PlorvanePageNames.beforeReward;
PlorvanePageNames.adDismissed;
PlorvanePageNames.adViewed;
PlorvanePageNames.adBreakDone;
PlorvanePageNames.breakType;
PlorvanePageNames.breakName;
PlorvanePageNames.breakFormat;
PlorvanePageNames.breakStatus;
PlorvanePageNames.plorvaneAudio;
PlorvanePageNames.ctx;
PlorvanePageNames.write;
PlorvanePageNames.missing;
PlorvanePageNames.ring;
PlorvanePageNames.node;
PlorvanePageNames.worklet;
PlorvanePageNames.stats;
PlorvanePageNames.frames;
PlorvanePageNames.underruns;
PlorvanePageNames.loud;
PlorvanePageNames.hidden;
PlorvanePageNames.cap;
PlorvanePageNames.data;
PlorvanePageNames.end;
PlorvanePageNames.pos;
PlorvanePageNames.step;
PlorvanePageNames.render;
PlorvanePageNames.at;
PlorvanePageNames.samples;
PlorvanePageNames.clear;
PlorvanePageNames.guard;
PlorvanePageNames.rate;
PlorvanePageNames.capacity;
PlorvanePageNames.processorOptions;
PlorvanePageNames.outputChannelCount;
PlorvanePageNames.numberOfInputs;
PlorvanePageNames.numberOfOutputs;
