Attribute VB_Name = "PLAIN01"
Option Explicit
