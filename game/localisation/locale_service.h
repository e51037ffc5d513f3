#pragma once
// The device's locale language and region, and the choice of language at start.
//
// The setting "language" (--set language=es, or POCKETTRIO_LANGUAGE=es) stands in for the
// device's language code, so screenshots and bots can run in either language whatever the machine.

#include "game/shared/types.h"

#include <string>
#include <string_view>

namespace Localisation {

class LocaleService {
public:
    LocaleService() = delete;

    static std::string getLocaleLanguage();
    static std::string getLocaleRegion();

    // Spanish for the code "es" exactly, English for any other.
    static ELanguage LanguageForCode(std::string_view code);
    // Reads the language code, logs it and selects its language (start-up runs this once).
    static void SetStartLanguage();
};

}  // namespace Localisation
