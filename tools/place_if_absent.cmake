# Copies SRC to DST only when DST does not exist yet, so a user's ledger is never replaced.
if(NOT EXISTS "${DST}")
    file(COPY_FILE "${SRC}" "${DST}")
    file(CHMOD "${DST}" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
