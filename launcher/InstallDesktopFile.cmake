# Install-time script: writes share/applications/zelto.desktop, whose Exec
# line names the launcher under the prefix the install really uses.
# Needs ZELTO_DESKTOP_TEMPLATE.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(loader "${prefix}/bin/zelto_loader")

# TryExec is a plain string value: only "\" is escaped.
string(REPLACE "\\" "\\\\" ZELTO_DESKTOP_TRYEXEC "${loader}")
# Exec: the path quoted, with the quoted-argument escapes applied first and the
# string-value escape of "\" on top.
set(quoted "${loader}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
set(quoted "\"${quoted}\"")
string(REPLACE "\\" "\\\\" ZELTO_DESKTOP_EXEC "${quoted}")

set(target "$ENV{DESTDIR}${prefix}/share/applications/zelto.desktop")
message(STATUS "Installing: ${target}")
configure_file("${ZELTO_DESKTOP_TEMPLATE}" "${target}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/share/applications/zelto.desktop")
