/*
 * Opens the file without denying others access, parses it and closes it whether or not parsing
 * worked.
 */
#include "orvanta/app/core/XmlFile.h"

#include <cstdio>

#include "platform/win/files.h"

bool LoadXmlFile(TiXmlDocument& document, const std::string& ansiPath) {
  FILE* file = _fsopen(ansiPath.c_str(), "rb", _SH_DENYNO);
  if (!file) return false;
  const bool loaded = document.LoadFile(file);
  fclose(file);
  return loaded;
}
