/* The FreeType modules the browser build compiles: the game's one font is a TrueType font with
   its own hinting program, so the TrueType driver hints it and nothing else is needed (no
   auto-hinter, no PostScript glyph names). */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
