// The feedback upload: the form the panel sends, how it is encoded, where it goes, and
// what the service's answer means for the panel. Also the store page the "like" button
// opens.
//
//     auto form = BuildFeedbackForm(content, email, *code, FeedbackRequestTime());
//     auto request = PostFeedback(FeedbackUrl(postUrlType), form);
//     request->Send();
//     ... wait for request->IsDone() ...
//     if (HandleFeedbackAnswer(*request) == FeedbackAnswer::Close) Close();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebRequest.h"
#include "game/services/UrlType.h"

namespace RateSystem {

// Name and value pairs, in the order they are posted.
using FeedbackForm = std::vector<std::pair<std::string, std::string>>;

// "feedback_id" = "0"; "email" = email only when it is not empty; "contact_way" = email
// (always); "content"; "common_code"; "request_time" in decimal.
FeedbackForm BuildFeedbackForm(const std::string& content, const std::string& email, const std::string& commonCode,
                               std::int32_t requestTime);
// "name=value&name=value..." with EncryptUtil::FormEscape on every name and value.
std::string EncodeFeedbackForm(const FeedbackForm& form);
// The device's local wall clock (Engine::DateTime::LocalNow) counted as if it were UTC:
// whole seconds since 1970-01-01 00:00:00, as the service expects.
std::int32_t FeedbackRequestTime();
// The upload address from the settings: a release build (NDEBUG) always
// "feedback.productionUrl"; a debug build "feedback.testUrl", "feedback.preReleaseUrl" or
// "feedback.productionUrl" by postUrlType. Empty when the setting is empty.
std::string FeedbackUrl(UrlType postUrlType);
// A POST of the encoded form as application/x-www-form-urlencoded; not sent yet.
std::shared_ptr<Engine::WebRequest> PostFeedback(const std::string& url, const FeedbackForm& form);

enum class FeedbackAnswer { Close, StayOpen };
// What a finished upload means, with its log line: a network failure logs the request's
// error at info and closes; a readable answer (whatever the HTTP status) logs "反馈成功"
// at info for error_code "0", otherwise the service's error_msg (control characters
// removed, length capped), and closes; an unreadable body is logged and the panel stays.
FeedbackAnswer HandleFeedbackAnswer(const Engine::WebRequest& request);

// Opens a store link through the game's URL opener. "market://details?id=<package>"
// opens the store's web details page on the desktop (setting "store.webDetailsUrl" +
// "?id=" + the escaped package); http and https links open as they are; every other
// link is refused. False when refused or not opened.
bool OpenStorePage(const std::string& link);

}  // namespace RateSystem
