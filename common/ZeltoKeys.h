#pragma once

// Built-in key material. These are defaults only: each user of a key reads
// it from its own setting first and falls back to the value here.
namespace ZeltoKeys {

// Fixed part of the text cipher's key: 19 lower-case hexadecimal characters
// that complete the 13-character random prefix of a sealed text to 32 bytes.
// It must match the value that the installer and the web service use.
inline constexpr char kTextCipherKeyPart[] = "344bd23cb07c8ea1cd6";

// The AES-256 key of the analytics batches (32 characters); it must match
// the collector's. The developer override's key replaces it.
inline constexpr char kAnalyticsBodyKey[] = "q8Vt3LmZ0wXc5RbN7yHk2PdJ4sGf6AeU";

// The key of the engine's enciphered configuration files (dictionaries.cfg,
// settings.cfg) is never kept whole: it is assembled at run time as
// (configKeyHead + configKeyTail) XOR configKeyMask, repeating the mask.
inline constexpr char configKeyHead[] = "2@s<yS'wD-BR!v|";    // 15 characters
inline constexpr char configKeyTail[] = "%W@'`q/UN'fk!@t&i";  // 17 characters
inline constexpr char configKeyMask[] = "K#%";                // 3 characters

// The content key the application hands the engine with every search and
// every contents-version query; dictionary records are enciphered under it.
inline constexpr char contentKey[] = "5kgN5E9W9Ddf43uoW2Z6fzKFs55KhN1E";

// The password of accounts created without one, which a log-in with an
// empty password field sends too; agreed with the web service.
inline constexpr char defaultAccountPassword[] = "Zd4kQ7nW2pX9vL";

// The client's interface text sealed into a new account's interfaceToken
// (10 characters, agreed with the web service).
inline constexpr char interfaceText[] = "ZDdesktop2";

// What a password reminder sends in place of the password (18 characters).
inline constexpr char reminderFiller[] = "pwdPlaceholderText";

}  // namespace ZeltoKeys
