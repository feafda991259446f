#include "orvanta/app/OrvantaApp.h"

// The one application object, made before main as MFC programs make theirs.
COrvantaApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
