/*
 * Wires one machine's console into the video, keyboard and line editor; the help callback captures
 * this, so the object must outlive its use.
 */
#include "quillet/state.h"

#include "quillet/browse.h"
#include "quillet/main_screen.h"

namespace quillet {

Quillet::Quillet(platform::Machine& m, LockServices& l)
    : machine(m),
      locks(l),
      services(m),
      video(m.console()),
      multitasker(m),
      keyboard(m.console()),
      view(video, settings),
      editor(video, keyboard, multitasker, edit_settings) {
  editor.SetHelp([this] {
    ShowHelp(*this);
    DrawMainScreen(video);
  });
}

}  // namespace quillet
