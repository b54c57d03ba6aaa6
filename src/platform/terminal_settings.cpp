// The terminal side of a port's settings record: DCB to termios and back.
// Raw mode, rate, framing, flow control and the modem lines.
#include "platform/terminal_settings.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace {

struct BaudRate {
    DWORD rate;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},         {134, B134},         {150, B150},         {200, B200},
    {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},
    {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedOfRate(DWORD rate, speed_t* speed) {
    for (const BaudRate& entry : kBaudRates) {
        if (entry.rate == rate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

DWORD RateOfSpeed(speed_t speed) {
    for (const BaudRate& entry : kBaudRates) {
        if (entry.speed == speed) {
            return entry.rate;
        }
    }
    return 0;
}

} // namespace

// Maps the settings record onto the terminal fd: raw mode, rate, framing,
// flow control, then the modem lines. Everything is checked before anything
// is applied, so a rejected record leaves the device as it was.
bool ApplyTerminalSettings(int fd, const DCB& settings) {
    speed_t speed = B0;
    if (!SpeedOfRate(settings.BaudRate, &speed)) {
        return false;
    }
    tcflag_t size = 0;
    switch (settings.ByteSize) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return false;
    }
    if (settings.Parity > SPACEPARITY || settings.StopBits > TWOSTOPBITS) {
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | size;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    // Parity selects the framing; fParity turns on checking of received bytes.
    switch (settings.Parity) {
    case ODDPARITY:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        tio.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case SPACEPARITY:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (settings.Parity != NOPARITY && settings.fParity) {
        tio.c_iflag |= INPCK;
    }
    // One and a half stop bits do not exist here; two is the nearest.
    if (settings.StopBits != ONESTOPBIT) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings.fOutxCtsFlow) {
        tio.c_cflag |= CRTSCTS;
    }
    if (settings.fOutX) {
        tio.c_iflag |= IXON;
    }
    if (settings.fInX) {
        tio.c_iflag |= IXOFF;
    }
    // Reads never block in the driver; poll() does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        return false;
    }
    // Modem lines; a device without them (a pseudo-terminal) refuses these,
    // which is no error.
    int raise = 0;
    int lower = 0;
    if (settings.fDtrControl == DTR_CONTROL_ENABLE) {
        raise |= TIOCM_DTR;
    } else if (settings.fDtrControl == DTR_CONTROL_DISABLE) {
        lower |= TIOCM_DTR;
    }
    if (settings.fRtsControl == RTS_CONTROL_ENABLE) {
        raise |= TIOCM_RTS;
    } else if (settings.fRtsControl == RTS_CONTROL_DISABLE) {
        lower |= TIOCM_RTS;
    }
    if (raise != 0) {
        ioctl(fd, TIOCMBIS, &raise);
    }
    if (lower != 0) {
        ioctl(fd, TIOCMBIC, &lower);
    }
    return true;
}

bool ReadTerminalSettings(int fd, DCB* settings) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    const DWORD length = settings->DCBlength;
    *settings = DCB{};
    settings->DCBlength = length;
    settings->BaudRate = RateOfSpeed(cfgetispeed(&tio));
    settings->fBinary = 1;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings->ByteSize = 5;
        break;
    case CS6:
        settings->ByteSize = 6;
        break;
    case CS7:
        settings->ByteSize = 7;
        break;
    default:
        settings->ByteSize = 8;
        break;
    }
    if ((tio.c_cflag & PARENB) == 0) {
        settings->Parity = NOPARITY;
    } else if ((tio.c_cflag & CMSPAR) != 0) {
        settings->Parity = (tio.c_cflag & PARODD) != 0 ? MARKPARITY : SPACEPARITY;
    } else {
        settings->Parity = (tio.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
    }
    settings->fParity = (tio.c_cflag & PARENB) != 0 && (tio.c_iflag & INPCK) != 0;
    settings->StopBits = (tio.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
    settings->fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    settings->fOutX = (tio.c_iflag & IXON) != 0;
    settings->fInX = (tio.c_iflag & IXOFF) != 0;
    settings->XonChar = static_cast<char>(tio.c_cc[VSTART]);
    settings->XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    // A device without modem lines (a pseudo-terminal) counts as raised.
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) == 0) {
        settings->fDtrControl = (lines & TIOCM_DTR) != 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        settings->fRtsControl = (lines & TIOCM_RTS) != 0 ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    } else {
        settings->fDtrControl = DTR_CONTROL_ENABLE;
        settings->fRtsControl = RTS_CONTROL_ENABLE;
    }
    return true;
}
