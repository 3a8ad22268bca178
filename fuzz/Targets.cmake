# Every reader of outside input has a target here: its source is fuzz/<name>.cpp, its seeds and
# minimised corpus fuzz/corpus/<name>/, the inputs of its past findings fuzz/regressions/<name>/.
# DEPENDS names the libraries the replay build links (the libFuzzer build links all of them).
ovd_fuzz_target(XMLFuzz DEPENDS ovd_xml)
ovd_fuzz_target(TarselReceiverFuzz DEPENDS ovd_comms_tarsel)
ovd_fuzz_target(ObjectStreamFuzz DEPENDS ovd_core)
ovd_fuzz_target(SettingsStreamFuzz DEPENDS ovd_framework)
ovd_fuzz_target(DictionaryFileFuzz DEPENDS ovd_i18n)
ovd_fuzz_target(LiskoFuzz DEPENDS ovd_comms_lisko)
ovd_fuzz_target(TarselLinkFuzz DEPENDS ovd_comms_tarsel ovd_mib ovd_mib_readers)
ovd_fuzz_target(InterfaceFileFuzz DEPENDS ovd_mib ovd_mib_readers)
ovd_fuzz_target(MibTextFuzz DEPENDS ovd_mib ovd_mib_readers)
ovd_fuzz_target(ConfigFileFuzz DEPENDS ovd_core)
