/*
 * Holds the fixed texts of update checking: the error texts that the check and the parsers store
 * in Cache::error, and the status rows that update_status_text chooses from.
 */
#pragma once
// The outcomes of an update check as the user reads them (stored as the cache's error text).
#include <string_view>

namespace update_text {
inline constexpr std::string_view connect_failed = "Bağlantı kurulamadı";
inline constexpr std::string_view timeouts_failed = "Bağlantı zaman aşımı ayarlanamadı";
inline constexpr std::string_view secure_failed = "Güvenli bağlantı başlatılamadı";
inline constexpr std::string_view policies_failed = "Bağlantı ilkeleri ayarlanamadı";
inline constexpr std::string_view unreachable = "Sürüm sunucusuna ulaşılamadı";
inline constexpr std::string_view no_answer = "Sürüm sunucusu yanıt vermedi";
inline constexpr std::string_view download_failed = "Sürüm bilgisi indirilemedi";
// over_limit comes while the body is read (past the size or the 20 s limit), while too_large comes
// from parse_release for a whole body that is too big.
inline constexpr std::string_view over_limit = "Sürüm yanıtı sınırı aşıldı";
inline constexpr std::string_view too_large = "Sürüm yanıtı çok büyük";
inline constexpr std::string_view unreadable = "Sürüm bilgisi okunamadı";
inline constexpr std::string_view invalid = "Geçersiz sürüm bilgisi";

// Status rows.
inline constexpr std::string_view status_newer = "Yeni sürüm hazır: ";
// This row is shown when an error is stored and no newer release is known.
inline constexpr std::string_view status_failed =
    "Denetleme yapılamadı. İnternet bağlantısını kontrol edip yeniden deneyin.";
inline constexpr std::string_view status_current = "Güncel sürümü kullanıyorsunuz";
inline constexpr std::string_view status_never = "Henüz denetlenmedi";
}  // namespace update_text
