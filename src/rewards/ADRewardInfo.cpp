/*
 * Moves a timed reward between Ready, Show and InUse, sending messages from Show, Hide and Use.
 * The two waiting states count frame time in curTime, whereas a run ends by the wall clock: Use
 * stores its end second and GetTimeProgress compares that with now. CheckState derives the state
 * from that end second alone and sends nothing.
 */
#include "rewards/ADRewardInfo.hpp"

#include <algorithm>

#include "core/Send.hpp"
#include "core/TimeMgr.hpp"
#include "rewards/ADRewardMgr.hpp"

namespace cw {

ADRewardInfo::ADRewardInfo(ADRewardType type, int showTime_, int rewardTime, int hideTime_)
    : adRewardType(type), maxRewardTime(rewardTime), showTime(static_cast<float>(showTime_)), hideTime(static_cast<float>(hideTime_)) {
  if (GetTimeProgress() > 0.0f) state = ADRewardState::InUse;
}

float ADRewardInfo::GetTimeProgress() {
  const std::int64_t now = TimeMgr::GetTimeStamp(true);
  curTimeStamp = now;
  if (maxRewardTime <= 0) {
    // An instant grant: running until the clock has passed its grant second.
    progress = m_adRewardTime > 0 && now <= m_adRewardTime ? 1.0f : 0.0f;
  } else {
    // With 30 s left of 120 this gives 0.25; the clamp turns an end already passed into 0.
    progress = std::clamp(static_cast<float>(m_adRewardTime - now) / static_cast<float>(maxRewardTime), 0.0f, 1.0f);
  }
  return progress;
}

void ADRewardInfo::CheckState() {
  state = ADRewardState::Ready;
  if (GetTimeProgress() > 0.0f) state = ADRewardState::InUse;
}

void ADRewardInfo::m_Update(float dt) {
  switch (state) {
    case ADRewardState::InUse:
      curTime += dt;
      // A run does not reset curTime, so once refreshTime is reached the clock is read on every
      // tick.
      if (curTime >= refreshTime && GetTimeProgress() <= 0.0f) Hide();
      break;
    case ADRewardState::Show:
      if (hideTime <= 0.0f) break;
      curTime += dt;
      // The offer stays while the player is looking at it in the ads window.
      if (curTime >= hideTime && !ADRewardMgr::Instance().IsOfferOnScreen(adRewardType)) Hide();
      break;
    case ADRewardState::Ready:
      // The count stands still while the extra worker is in the scene, so the wait resumes only
      // after it has gone.
      if (adRewardType == ADRewardType::CarWorker && !ADRewardMgr::Instance().IsRewardWorkerHide()) break;
      curTime += dt;
      if (curTime >= showTime) Show();
      break;
  }
}

void ADRewardInfo::Show() {
  state = ADRewardState::Show;
  curTime = 0.0f;
  Send::SendMsg(SendType::ADRewardShow, {MsgArg::Enum(adRewardType), MsgArg::Bool(true)});
}

void ADRewardInfo::Hide() {
  // With the end second cleared, a later CheckState cannot find the reward still running.
  m_adRewardTime = 0;
  state = ADRewardState::Ready;
  curTime = 0.0f;
  Send::SendMsg(SendType::ADRewardStateChange, {MsgArg::Enum(adRewardType), MsgArg::Bool(false)});
  Send::SendMsg(SendType::AdRewardHide, {MsgArg::Enum(adRewardType)});
}

void ADRewardInfo::Use() {
  state = ADRewardState::InUse;
  m_adRewardTime = TimeMgr::GetTimeStamp(true) + maxRewardTime;
  // curTime keeps what the offer counted, so a grant after a second of offer is tested at once.
  Send::SendMsg(SendType::ADRewardShow, {MsgArg::Enum(adRewardType), MsgArg::Bool(false)});
  Send::SendMsg(SendType::ADRewardStateChange, {MsgArg::Enum(adRewardType), MsgArg::Bool(true)});
  Send::SendMsg(SendType::AdRewardUse, {MsgArg::Enum(adRewardType)});
}

}  // namespace cw
