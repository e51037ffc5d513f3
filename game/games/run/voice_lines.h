#pragma once
// The Run game's cheering: a random positive line, or an encouraging one after a lost life.

namespace Games::Run {

void PlayPositiveVoice();
void PlayEncourageVoice();

}  // namespace Games::Run
