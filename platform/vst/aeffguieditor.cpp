#include "aeffguieditor.h"

#include "audioeffectx.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  if (effect) effect->setEditor(this);
}

bool AEffGUIEditor::getRect(ERect** ppRect) {
  if (!ppRect) return false;
  *ppRect = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  AEffEditor::open(ptr);
  return true;
}

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
  // A frame's idle may dispatch events that call back into idle (a modal menu, a
  // host that idles from its own callbacks): one pass at a time.
  if (inIdleUpdate || !frame) return;
  inIdleUpdate = true;
  idleFrame();
  inIdleUpdate = false;
}

void AEffGUIEditor::beginEdit(VstInt32 index) {
  if (auto* x = dynamic_cast<AudioEffectX*>(effect)) x->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index) {
  if (auto* x = dynamic_cast<AudioEffectX*>(effect)) x->endEdit(index);
}
