#include "game/score_listener.h"

namespace {

std::vector<ScoreListener*> scoreListeners;

}  // namespace

void SetScoreListeners(const std::vector<ScoreListener*>& listeners) { scoreListeners = listeners; }

const std::vector<ScoreListener*>& ScoreListeners() { return scoreListeners; }
