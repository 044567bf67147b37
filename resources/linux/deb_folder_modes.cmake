# Run by CPack once the files are staged, before it packs them: the folders
# it made for them carry the builder's umask (0775 under umask 002, which
# lintian warns about, and other bytes). A package's folders are 0755; the
# files already get their modes from the install rules.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
