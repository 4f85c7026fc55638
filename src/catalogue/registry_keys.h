#pragma once
// The registry keys the program reads: its settings and the codec
// registrations of the Windows installation.

inline constexpr const char* kSettingsKey = "\\Software\\Kanalgrus\\Klippvu";

// Tells the registry that only these keys and their subkeys are read, so a
// huge Windows installation costs no more than they do.
void limitRegistryToReadKeys();
