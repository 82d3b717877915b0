// The library's entry, linked into the plug-in's shared library as an object of the
// OBJECT library tessary_vst_entry (a static archive would drop it: nothing in the
// plug-in refers to it). exports.map keeps these two symbols the only exported ones.
#include "audioeffect.h"

#define VST_EXPORT __attribute__((visibility("default")))

extern "C" {

VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster) return nullptr;
  try {
    // A host that does not answer the version query is not a VST 2 host.
    if (!audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f)) return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Older Linux hosts look for `main`; C++ reserves that name, so the symbol is given
// by an assembler label.
VST_EXPORT AEffect* vst_legacy_main(audioMasterCallback audioMaster) __asm__("main");
AEffect* vst_legacy_main(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }

}  // extern "C"
