#include "remote/PressSource.h"

namespace telvo::remote {

std::string PressSource::Text() const {
    switch (Origin) {
    case PressOrigin::Card: {
        static constexpr char Digits[] = "0123456789ABCDEF";
        std::string text = "card 0x";
        text += Digits[Code >> 4];
        text += Digits[Code & 0x0F];
        return text;
    }
    case PressOrigin::Lirc: {
        std::string text = "LIRC ";
        text += NameText();
        if (!RemoteText().empty()) {
            text += ' ';
            text += RemoteText();
        }
        return text;
    }
    case PressOrigin::Key:
        return "key " + std::string(NameText());
    case PressOrigin::Hid:
        return "HID " + std::string(NameText());
    }
    return {};
}

}  // namespace telvo::remote
