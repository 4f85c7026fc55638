#pragma once
// Where the program finds its codec list Codecs.dat: beside the executable
// (as the program has always been laid out), else in the installed data
// folder relative to it (bin/ and share/klippvy/ of an installation).
#include <string>
#include <vector>

// The folders looked in, in order, each with a separator at the end.
std::vector<std::string> codecListFolders();

// The first Codecs.dat found there, whatever the case of its name (as
// Windows finds it); empty when there is none.
std::string findCodecList();

// The message when there is none, naming the folders looked in.
std::string codecListMissingText();
