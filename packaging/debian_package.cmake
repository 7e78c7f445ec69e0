# `cpack -G DEB`: a Debian package of the installed layout. The shared
# libraries give most dependencies (dpkg-shlibdeps); the QML modules the
# views import and the engine the app runs are loaded at run time and named
# here. gsettings-desktop-schemas carries the desktop's proxy settings;
# nftables and iproute2 are what the engine service sets the firewall with.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velquin)
set(CPACK_PACKAGE_VENDOR "The Velquin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop VPN client")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velquin (岚蜥) connects this computer to the server nodes of a VPN\n"
    "subscription. It lives in a single window and in the system tray: pick a\n"
    "node or let smart select take the fastest by measured latency; it\n"
    "reconnects or fails over when a node goes down. Devices, usage\n"
    "statistics, launch at log-in and a kill switch; Chinese and English.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELQUIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELQUIN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-shapes qml6-module-qtquick-templates qml6-module-qtquick-window
    v2ray gsettings-desktop-schemas nftables iproute2)
# The maintainer scripts make the service's group, enable its socket and, on
# removal, stop it and take away every rule it made.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/postinst ${CMAKE_CURRENT_SOURCE_DIR}/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/postrm)
# The app draws its own texts with the fonts it carries; names from the
# backend may need the full CJK font. Qt's own save dialog, where no portal
# answers, speaks Chinese with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
