// Reads an XML file of the program folder into a document.
#pragma once

#include <tinyxml.h>

#include <string>

// The path is a Windows one in the ANSI code page, so the platform opens the file, not TinyXML.
// False when the file is missing or does not parse.
bool LoadXmlFile(TiXmlDocument& document, const std::string& ansiPath);
