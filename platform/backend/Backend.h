#pragma once
// Which back end the game talks to, and the install's credential.
//
// By default the game uses the embedded back end: the store file "backend.sqlite" in the data
// directory. SetServerUrl (the --backend option) points it at the project's server instead.
//
// The credential is this install's secret for its account: 32 random bytes as 64 hex digits,
// made on the first start and kept in the file "backend_credential" of the data directory,
// readable by the user only (0600). It lives outside the preferences, so a progress reset keeps
// the account. It is never logged.
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/BackendClient.h"

namespace eng {

class Backend {
 public:
  static constexpr const char* kStoreFileName = "backend.sqlite";
  static constexpr const char* kCredentialFileName = "backend_credential";
  // Kept beside the credential while a progress reset has not yet removed the account's cloud
  // copy (the reset ran offline, or its removal failed): the next login removes it before it
  // reads anything.
  static constexpr const char* kResetPendingFileName = "backend_reset_pending";

  // "" = the embedded back end. Checked when a client is made (https://, or http:// to the
  // loopback host).
  static void SetServerUrl(const std::string& url);
  static std::string ServerUrl();
  // A CA file for the server's certificate (else the system's trusted ones).
  static void SetCaFile(const std::string& path);
  // Clients made from now on wait for each answer on the frame after its request (headless
  // runs with a fixed frame time, tests): see BackendClient::SetWaitForAnswers.
  static void SetWaitForAnswers(bool on);

  // A client of the configured back end for the data directory `dataDir` (pumping not attached).
  static std::shared_ptr<BackendClient> MakeClient(const std::string& dataDir);

  // The credential kept in `dataDir`, made when missing; a malformed file is set aside and a
  // new credential made. nullopt (with `error`) when none can be read or stored.
  static std::optional<std::string> Credential(const std::string& dataDir, std::string* error = nullptr);

  // Whether the reset mark of `dataDir` is there; setting it writes the file (false with
  // `error` when it cannot), clearing it removes the file.
  static bool ResetPending(const std::string& dataDir);
  static bool SetResetPending(const std::string& dataDir, bool pending, std::string* error = nullptr);

  // The two-letter region of the user's locale (LC_ALL, LC_MESSAGES, LANG: "de_DE.UTF-8" ->
  // "DE"), or "" when it names none.
  static std::string CountryFromLocale();
};

}  // namespace eng
