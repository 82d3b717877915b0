// The title of every message box the plug-in, its engine and its editor show.
#pragma once

constexpr const char* kMessageTitle = "Quorbel: Tessary";
