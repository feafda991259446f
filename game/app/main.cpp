#include "game/app/GameApp.h"
#include "platform/display/display.h"

// The one application object, made before main as MFC programs make theirs.
CGameApp theApp;

int main(int argc, char** argv) {
  platform::display::Start({"game", "Game"});
  return AfxWinMain(argc, argv);
}
