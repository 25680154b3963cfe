#pragma once
// A game's saved state: one small text file in the player's Documents, under "My Games\<game>\", as many games keep
// theirs.

#include <string>

// Writes text to Documents\My Games\<game>\<name>, making the folders when they are missing; false when that fails.
bool WriteSavedGame(const std::wstring& game, const std::wstring& name, const std::string& text);
