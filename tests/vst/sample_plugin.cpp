// The sample effect as a plug-in library, linked with the layer's entry.
#include "sample_effect.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new sample_effect(audioMaster); }
