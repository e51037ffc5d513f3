// The voice lines: short, cheerful Spanish, spoken by espeak-ng at build time.
#include "audiogen.h"

#include <stdexcept>

namespace audiogen {

// Gives the build the text to be spoken for one voice clip, chosen by the clip's enum name. The
// lines are fixed literals returned as fresh strings, so calls share no state and may come in
// whatever order. A name without a line ends in an exception instead of an empty string, so a
// caller cannot go on to speak nothing by mistake.
std::string VoiceLine(Audio::EVoiceClipName name) {
    using Audio::EVoiceClipName;
    // There is no default label on purpose of checking: a compiler that warns about unhandled
    // enumerators can then point at a new clip name that has no case here.
    switch (name) {
        case EVoiceClipName::LetsGo: return "¡Vamos!";
        case EVoiceClipName::Greeting1: return "¡Hola! ¡Qué bueno verte!";
        case EVoiceClipName::Greeting2: return "¡Bienvenido de nuevo!";
        case EVoiceClipName::RunGameIntro: return "¡Corre y esquiva!";
        case EVoiceClipName::StackGameIntro: return "¡Salta y apila!";
        case EVoiceClipName::Positive1: return "¡Genial!";
        case EVoiceClipName::Positive2: return "¡Muy bien!";
        case EVoiceClipName::Positive3: return "¡Increíble!";
        case EVoiceClipName::Positive4: return "¡Fantástico!";
        case EVoiceClipName::Positive5: return "¡Perfecto!";
        case EVoiceClipName::Positive6: return "¡Qué crack!";
        case EVoiceClipName::Positive7: return "¡Espectacular!";
        // Saved as UTF-8, accented letters and opening marks take two bytes: this line is 11
        // characters but 13 bytes long, so size() does not count letters.
        case EVoiceClipName::Encourage1: return "¡Tú puedes!";
        case EVoiceClipName::Encourage2: return "¡No te rindas!";
        case EVoiceClipName::Continue1: return "¿Seguimos?";
        case EVoiceClipName::Continue2: return "¡Una vez más!";
        case EVoiceClipName::BeatHighScore1: return "¡Nuevo récord!";
        case EVoiceClipName::BeatHighScore2: return "¡Superaste tu récord!";
        case EVoiceClipName::GoodGame1: return "¡Buena partida!";
        case EVoiceClipName::GoodGame2: return "¡Bien jugado!";
        case EVoiceClipName::Collect1: return "¡Recógelo!";
        case EVoiceClipName::Collect2: return "¡Todo tuyo!";
        case EVoiceClipName::LeaderboardGreeting1: return "¡Mira quién va primero!";
        case EVoiceClipName::LeaderboardGreeting2: return "¡A por el primer puesto!";
        case EVoiceClipName::EggPurchase1: return "¡Un huevo nuevo!";
        case EVoiceClipName::EggPurchase2: return "¡Buena compra!";
        case EVoiceClipName::EggRevealDefault1: return "¡Hola, amigo!";
        case EVoiceClipName::EggRevealDefault2: return "¡Qué lindo!";
        case EVoiceClipName::EggRevealDefault3: return "¡Mira quién salió!";
        case EVoiceClipName::EggRevealDefault4: return "¡Un nuevo compañero!";
        case EVoiceClipName::EggRevealDefault5: return "¡Bienvenido al equipo!";
        case EVoiceClipName::EggRevealRare1: return "¡Guau, uno raro!";
        case EVoiceClipName::EggRevealRare2: return "¡Qué suerte tienes!";
        case EVoiceClipName::EggRevealRare3: return "¡Increíble hallazgo!";
        case EVoiceClipName::Characters1: return "¡Elige a tu favorito!";
        case EVoiceClipName::Characters2: return "¡Qué equipo tan genial!";
        case EVoiceClipName::Characters3: return "¿Con quién juegas hoy?";
        // None is listed to keep the switch complete; it leaves the switch and shares the throw
        // below with values cast from outside the enum.
        case EVoiceClipName::None: break;
    }
    // A logic_error, because asking for such a clip is a mistake in the calling code and not bad
    // input.
    throw std::logic_error("no line for voice clip " + std::string(Audio::ToString(name)));
}

}  // namespace audiogen
