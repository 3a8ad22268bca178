# The client libraries this build is made with and their versions, which the about box lists:
# the Firebird client by the real file name of its shared library (libfbclient.so.3.0.11), the
# others by their pkg-config files. A library not found here is left out of the list.
find_library(OVD_FBCLIENT fbclient)
set(OVD_COMPONENT_FIREBIRD "")
if(OVD_FBCLIENT)
  file(REAL_PATH ${OVD_FBCLIENT} fbclient_file)
  if(fbclient_file MATCHES "\\.so\\.([0-9]+(\\.[0-9]+)*)$")
    set(OVD_COMPONENT_FIREBIRD ${CMAKE_MATCH_1})
  endif()
endif()
pkg_check_modules(OVD_NETSNMP QUIET netsnmp)
set(OVD_COMPONENT_NETSNMP "${OVD_NETSNMP_VERSION}")
pkg_check_modules(OVD_LIBCURL QUIET libcurl)
set(OVD_COMPONENT_LIBCURL "${OVD_LIBCURL_VERSION}")
